#include "ui/chrome/doc_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "ui/fit/fit_label.h"
#include "ui/kit/flags.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace ui::chrome {
namespace {

using palette::Role;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

class Badge : public QWidget {
public:
    Badge(const DocTitleRecord* record, QWidget* parent) : QWidget(parent), record_(record) {
        setObjectName("badge");
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::qcolor(record_->badge));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        kit::paint_icon(p, QRectF(rect()), record_->icon, 12, kit::qcolor(colors()[Role::on_danger]));
    }

private:
    const DocTitleRecord* record_;
};

}  // namespace

DocTitle::DocTitle(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    badge_ = new Badge(&record_, this);
    row->addWidget(badge_);
    name_ = new fit::FitLabel(0, "doc-title", this);
    name_->setMaximumWidth(260);
    row->addWidget(name_, 1);
    setMinimumWidth(0);
    // The name's and the state's colours are the theme's of the moment: set again at a switch.
    connect(&kit::AppFlags::instance(), &kit::AppFlags::theme_changed, this, [this] { set(record_); });
}

void DocTitle::set(DocTitleRecord record) {
    record_ = std::move(record);
    const auto& c = colors();
    fit::FitLabelRecord fit;
    fit.text = record_.title;
    fit.style = kit::TypeScale::body_strong();
    fit.color = kit::qcolor(c[Role::text]);
    name_->set(std::move(fit));
    // A short name stays whole and a long one keeps enough to be told apart: the rest of a
    // narrow title bar gives way first (its items on the right fold into their menu).
    name_->setMinimumWidth(std::min(name_->sizeHint().width(), kReadableName));
    if (record_.status) {
        if (!status_) {
            status_ = new QLabel(this);
            status_->setObjectName("doc-status");
            status_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            layout()->addWidget(status_);
        }
        status_->setText(kit::qt(*record_.status));
        status_->setFont(kit::TypeScale::small().font());
        QPalette pal = status_->palette();
        pal.setColor(QPalette::WindowText, kit::qcolor(c[Role::muted_text]));
        status_->setPalette(pal);
    } else {
        delete status_;
        status_ = nullptr;
    }
    badge_->update();
}

}  // namespace ui::chrome
