/*
 * Builds the window that shows the chrome and overlays: a title bar on top, and below it a
 * fixed-width inspector beside a column of cards. The records are filled with sample content and
 * mostly empty callbacks, so the components have no model behind them. Tour and toast start from a
 * timer once the event loop runs, because the tour points at a button that makes itself known by
 * painting. The caller owns the returned window and has to show it.
 */
#include "ui/gallery/showcase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/checklist/checklist.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/section/section.h"
#include "ui/components/toast/toast.h"
#include "ui/components/tour/tour.h"
#include "ui/kit/app_menus.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::gallery {
namespace {

// A button that serves as the tour's anchor. It reports itself from its paint event, so the anchor
// is recorded once the button has been drawn and again at every repaint. The name must match the
// one in the tour's steps.
class Target : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPushButton::paintEvent(e);
        components::tour::anchors::record_widget("gallery-export", this);
    }
};

// Makes a muted text label. The colour is read from the theme once, so a note built before a theme
// change keeps the old colour. With a null parent the note has no owner until a widget or layout
// adopts it.
QLabel* note(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kit::current_theme().color("muted.foreground"));
    l->setPalette(pal);
    return l;
}

}  // namespace

std::unique_ptr<QWidget> make_chrome_showcase() {
    kit::set_app_menus({{"File", {{kit::AppMenuAction{"New", {"gallery::New", ""}}}}},
                        {"Edit", {{kit::AppMenuAction{"Undo", {"gallery::Undo", ""}}}}}});
    auto window = std::make_unique<QWidget>();
    window->setObjectName("chrome-gallery");
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kit::current_theme().color("background"));
    window->setPalette(pal);
    chrome::make_frameless(window.get());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new chrome::TitleBar(window.get());
    // The title's colour is given in channels from 0 to 1. The float divisor matters: 0x7c / 255.f
    // is about 0.49, while whole-number division would give 0.
    auto* title = new chrome::DocTitle;
    title->set({"Summer holiday", std::string(l10n::text(l10n::ComponentsText::NotSaved)),
                palette::from_rgba(0x7c / 255.f, 0x4d / 255.f, 1, 1), kit::Icon::Film});
    chrome::TitleBarRecord record;
    record.show_menu = true;
    record.compact_menu = true;
    record.fixed_center = true;
    record.center = title;
    // Each trailing entry pairs a button with a menu item of the same name, so the bar holds both
    // forms of the action.
    for (const char* name : {"Share", "Export", "Help"}) {
        auto* b = new QPushButton(name);
        record.trailing.push_back({b, components::menu::MenuItem{.id = name, .label = name}});
    }
    bar->set(std::move(record));
    column->addWidget(bar);

    auto* body = new QWidget(window.get());
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(24);

    auto* inspector = new QWidget(body);
    inspector->setFixedWidth(320);
    auto* sections = new QVBoxLayout(inspector);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    auto* open = new components::section::Section(inspector);
    components::section::SectionRecord s1;
    s1.id = "transform";
    s1.title = "Transform";
    s1.hint = "Position, scale and rotation of the clip";
    s1.on_reset = [] {};
    s1.children = {note("Position 0, 0", nullptr), note("Scale 100 %", nullptr)};
    s1.advanced_children = {note("Anchor point (advanced)", nullptr)};
    open->set(std::move(s1));
    auto* closed = new components::section::Section(inspector);
    components::section::SectionRecord s2;
    s2.id = "crop";
    s2.title = "Crop";
    s2.open = false;
    // The toggle is ignored and the record is not set again, so the owner's side stays at closed.
    // The first section leaves open at the record's default.
    s2.on_toggle = [](bool) {};
    s2.children = {note("Left 0", nullptr)};
    closed->set(std::move(s2));
    sections->addWidget(open);
    sections->addWidget(closed);
    auto* empty = new components::empty::EmptyState(inspector);
    empty->set({"effects-empty", "No effects yet",
                "Drag an effect from the browser onto the clip to change how it looks.",
                components::empty::EmptyAction{"Browse effects", [] {}}, kit::Icon::Sparkles});
    sections->addWidget(empty);
    sections->addStretch(1);
    row->addWidget(inspector);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(16);
    auto* list = new components::checklist::Checklist(body);
    list->set({{{"Import a clip", true}, {"Drag it to the timeline", false}, {"Export the film", false}},
               "guide", "Your first edit", "Drop the clip on the first track.", [] {}});
    middle->addWidget(list, 0, Qt::AlignLeft);
    // The timed toast's look, beside the live sticky one at the bottom.
    auto* sample = new components::toast::ToastCard({"Clip copied", components::toast::ToastAction{"Undo", nullptr}, false},
                                                     0, body, body);
    // The card is measured for at most 560 px, then kRise is added to the height alone. The fixed
    // size keeps the layout from stretching the card.
    sample->setFixedSize(sample->size_within(560) + QSize(0, components::toast::ToastCard::kRise));
    middle->addWidget(sample, 0, Qt::AlignLeft);
    auto* target = new Target("Export", body);
    target->setFixedSize(120, 32);
    middle->addWidget(target, 0, Qt::AlignLeft);
    middle->addStretch(1);
    row->addLayout(middle, 1);
    column->addWidget(body, 1);

    auto* tour = new components::tour::Tour(window.get());
    // The tour must exist before this call, which takes it as the overlay to attach to the window.
    chrome::attach_overlays(window.get(), tour);
    // The delay leaves time for the window to be shown and the target to paint, which records the
    // anchor. With the window as context, Qt drops the call if the window is destroyed first, so
    // the tour, its child, is still alive whenever this runs.
    QTimer::singleShot(150, window.get(), [tour] {
        // Both steps name the same anchor, so going from one to the next changes the text and not
        // the place.
        tour->start({{"gallery-export", "Export your film", "When the edit is done, export it as a video file."},
                     {"gallery-export", "Share", "Send it on."}});
        components::toast::show_toast({"The project could not be saved: the disk is full.", std::nullopt, true});
    });
    return window;
}

}  // namespace ui::gallery
