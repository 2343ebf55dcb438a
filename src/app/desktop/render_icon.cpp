// Writes the program's icon for the desktop's icon theme: the drawing itself as
// OUT/scalable/apps/com.zorvik.tavel.svg and pictures of it as OUT/NxN/apps/com.zorvik.tavel.png
// at the theme's usual sizes, so that menus and docks that want pixels get sharp ones.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/app/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const std::filesystem::path out = argv[1];
    const std::string_view svg = shell::kAppIconSvg;
    std::filesystem::create_directories(out / "scalable" / "apps");
    std::ofstream(out / "scalable" / "apps" / "com.zorvik.tavel.svg", std::ios::binary)
        .write(svg.data(), static_cast<std::streamsize>(svg.size()));
    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "the icon's drawing does not read\n");
        return 1;
    }
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const auto folder = out / (std::to_string(side) + "x" + std::to_string(side)) / "apps";
        std::filesystem::create_directories(folder);
        if (!picture.save(QString::fromStdString((folder / "com.zorvik.tavel.png").string()), "PNG")) {
            std::fprintf(stderr, "could not write the %d px icon\n", side);
            return 1;
        }
    }
    return 0;
}
