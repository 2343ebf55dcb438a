// The session's headers come before Qt's: Qt's keywords are macros that the tool records would meet.
#include "shell/ai/session/session.h"

#include "shell/settings/pages.h"

#include <QCoreApplication>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <filesystem>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/app/app_info.h"
#include "shell/controls/rows.h"
#include "shell/settings/widgets.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/kit/action.h"
#include "ui/kit/controls.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/logo/logo.h"

namespace shell::settings {
namespace {

using l10n::ShellText;
namespace button = ui::components::button;
namespace segmented = ui::components::segmented;

// Builds the widgets of one settings page on demand and turns what the user does in them into a
// change of the stored preferences. page_body picks a builder by page kind, and the builder fills
// rows and sections from the services and from a copy of the preferences. A preference control
// never edits that copy: its callback hands a small setter to change_preferences, which applies it
// to the holder's current value. Pages are not updated in place here, so whatever they show is
// read again when the window builds the page anew. Service callbacks may be empty and are tested
// before they are called.
constexpr std::uint8_t kSameAsSystem = 255;

// Returns an owned string with the placeholder named app filled by the product name, so row texts
// may mention the product. Texts with other placeholders, such as language or version, are filled
// where they are used.
std::string tr(ShellText id) {
    return l10n::fill_placeholders(l10n::text(id), {{"app", std::string(app().product_name)}});
}

// Only queues the rebuild. The window does it later from the event loop, so a button's click
// callback may call this without its own button being replaced while the callback still runs.
void redraw() { redraw_settings_window(); }

// The setter is a plain function pointer, so only a lambda without captures fits. It is copied
// into the callback and runs later on a fresh copy of the preferences, with the new state as its
// argument.
QWidget* switch_for(std::string_view id, bool on, void (*set)(prefs::Preferences&, bool)) {
    auto* s = new ui::kit::Switch(id);
    // The view's length is passed because a string_view need not end in a null. The object name
    // matters beyond lookup: the window's redraw uses it to give the focus back to the same
    // control in the rebuilt page.
    s->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
    s->set({.on = on, .disabled = false, .on_change = [set](bool state) {
                change_preferences([set, state](prefs::Preferences& p) { set(p, state); });
            }});
    return s;
}

QWidget* push_button(std::string id, std::string label, bool enabled, std::function<void()> click,
                     std::optional<ui::kit::Icon> icon = std::nullopt) {
    auto* b = new button::Button;
    // The name is set first because the next statement moves id away.
    b->setObjectName(QString::fromStdString(id));
    b->set({.id = std::move(id), .label = std::move(label), .on_click = std::move(click), .icon = icon, .disabled = !enabled});
    return b;
}

// Puts several controls into the one control slot of a settings row. The box becomes the parent of
// each item and so deletes them with itself; the caller must not keep them under another parent.
QWidget* group(std::vector<QWidget*> items, int gap = 8) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(gap);
    for (QWidget* w : items) {
        w->setParent(box);
        line->addWidget(w);
    }
    return box;
}

// The rows an editor adds to a built-in page. The key stays empty because General and Appearance
// are told apart by kind alone; without a callback the page simply gets no further rows.
std::vector<QWidget*> editor_rows(PageKind kind) {
    const auto& services = settings_services();
    return services.editor_rows ? services.editor_rows({kind, {}}) : std::vector<QWidget*>{};
}

// Without a callback the answer is yes, so the document rows are left out only when the services
// ask for it.
bool offers_document_rows() {
    const auto& services = settings_services();
    return services.offers_document_rows ? services.offers_document_rows() : true;
}

// Works from one copy of the preferences, so all rows of a build agree with each other. The first
// section holds language, the document rows if offered and the editor's rows; the second exists
// only with the document rows.
QWidget* general_page() {
    const prefs::Preferences p = shown_preferences();
    const auto& services = settings_services();
    std::vector<QWidget*> first;
    const std::uint8_t system = services.system_language ? services.system_language() : 0;
    // The first choice carries 255, a number outside the language indexes 0 to 6, to stand for no
    // language of its own. Its label also names the language the system would give, index 0 when
    // no callback tells.
    std::vector<controls::Choice> languages = {
        {l10n::fill_placeholders(l10n::text(ShellText::SameAsSystem), {{"language", language_name(system)}}), kSameAsSystem}};
    // The bound has to match the number of names in language_name: that function clamps its index,
    // so a larger bound would list the last language again.
    for (std::uint8_t i = 0; i < 7; ++i)
        languages.push_back({std::string(language_name(i)), i});
    first.push_back(controls::settings_row(
        tr(ShellText::SettingsLanguage), tr(ShellText::ChangesApplyAtOnce),
        controls::dropdown_control("language", std::move(languages), p.language ? *p.language : kSameAsSystem,
                                   [](std::int64_t v) {
                                       // The value 255 is stored as an empty optional and others
                                       // as the index: picking Deutsch passes 1 and stores 1,
                                       // while picking the first choice clears the language.
                                       change_preferences([v](prefs::Preferences& next) {
                                           next.language = v == kSameAsSystem ? std::nullopt
                                                                              : std::optional(static_cast<std::uint8_t>(v));
                                       });
                                   })));
    if (offers_document_rows()) {
        // The numbers 0 and 1 are cast straight to prefs::OnLaunch and back, so they must stay
        // equal to that enum's values for the start screen and the last document.
        first.push_back(controls::settings_row(
            tr(ShellText::WhenAppStarts), std::nullopt,
            controls::dropdown_control("on-launch",
                                       {{tr(ShellText::ShowStartScreen), 0}, {tr(ShellText::OpenLastDocument), 1}},
                                       static_cast<std::int64_t>(p.on_launch), [](std::int64_t v) {
                                           change_preferences([v](prefs::Preferences& next) {
                                               next.on_launch = static_cast<prefs::OnLaunch>(v);
                                           });
                                       })));
        std::vector<controls::Choice> limits = {{tr(ShellText::DontKeep), 0}};
        for (int n : {5, 10, 15, 20})
            limits.push_back({std::to_string(n), n});
        // A missing callback counts as an empty list, which leaves the clear button disabled.
        const bool has_recent = services.has_recent_documents && services.has_recent_documents();
        // A stored limit above 20, for instance 50, is passed as no selection rather than as a
        // number the list does not offer. It stays stored until the user picks another.
        QWidget* limit = controls::dropdown_control(
            "recent-limit", std::move(limits),
            p.recent_limit <= 20 ? std::optional(static_cast<std::int64_t>(p.recent_limit)) : std::nullopt,
            [](std::int64_t v) {
                change_preferences([v](prefs::Preferences& next) { next.recent_limit = static_cast<std::uint64_t>(v); });
            });
        // Clearing the list does not pass through change_preferences, so no preference change
        // would refresh the page. The explicit redraw makes the next build ask
        // has_recent_documents again and set the button's state from it.
        QWidget* clear = push_button("clear-recent-list", tr(ShellText::ClearList), has_recent, [] {
            if (const auto& clear_list = settings_services().clear_recent_documents)
                clear_list();
            redraw();
        });
        first.push_back(controls::settings_row(tr(ShellText::RecentDocuments), tr(ShellText::RecentDocumentsHelp),
                                               group({limit, clear})));
    }
    for (QWidget* row : editor_rows(PageKind::General))
        first.push_back(row);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(controls::settings_section(std::move(first)));
    if (offers_document_rows()) {
        std::vector<QWidget*> second;
        auto* mode = new segmented::SegmentedControl;
        mode->setObjectName("setting-mode");
        // The segment index is the stored value: 0 is simple, 1 is advanced. Changing the order of
        // the segments would swap the meaning in both selected and on_change.
        mode->set({.segments = {{.label = tr(ShellText::ModeSimple)}, {.label = tr(ShellText::ModeAdvanced)}},
                   .id = "setting-mode",
                   .selected = p.advanced ? 1u : 0u,
                   .on_change = [](std::size_t i) {
                       change_preferences([i](prefs::Preferences& next) { next.advanced = i == 1; });
                   }});
        second.push_back(controls::settings_row(tr(ShellText::StartIn), tr(ShellText::StartInHelp), mode));
        second.push_back(controls::settings_row(tr(ShellText::ShowGuides), std::nullopt,
                                                switch_for("show-guides", p.show_guides,
                                                           [](prefs::Preferences& n, bool on) { n.show_guides = on; })));
        // The button starts nothing itself; it only sets welcomed back to false through the usual
        // change path.
        second.push_back(controls::settings_row(
            tr(ShellText::ReplayTour), tr(ShellText::ReplayTourHelp),
            push_button("replay-tour", tr(ShellText::ShowTour), true,
                        [] { change_preferences([](prefs::Preferences& next) { next.welcomed = false; }); })));
        column->addWidget(controls::settings_section(std::move(second)));
    }
    return page;
}

// One of the three pieces of the colour-scheme control.
class AppearanceChoice : public QWidget {
public:
    // The value doubles as an index into kNames, so prefs::Appearance has to run 0, 1, 2 in the
    // order System, Light, Dark. Selection is fixed at construction; a new choice shows because
    // the page is built again.
    AppearanceChoice(prefs::Appearance value, prefs::Appearance current, std::string label, ui::kit::Icon icon)
        : value_(value), selected_(value == current), label_(std::move(label)), icon_(icon) {
        static constexpr std::string_view kNames[] = {"System", "Light", "Dark"};
        setObjectName(QString::fromUtf8("appearance-") + QString::fromUtf8(kNames[static_cast<int>(value)].data()));
        setCursor(Qt::PointingHandCursor);
        setProperty("selected", selected_);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        // The font must be set before the width is worked out, as fontMetrics() measures with the
        // widget's current font.
        setFont(f);
        setFixedHeight(26);
        // Left padding, icon, gap, text and right padding: a label 40 px wide gives 10 + 13 + 6 +
        // 40 + 10 = 79. paintEvent uses the same offsets, so the two must change together.
        setFixedWidth(10 + 13 + 6 + fontMetrics().horizontalAdvance(QString::fromStdString(label_)) + 10);
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& theme = ui::kit::current_theme();
        QColor text = theme.color(selected_ ? "foreground" : "muted.foreground");
        if (selected_) {
            // The one soft shadow: black at 5 %, 1 px down, 2 px blur.
            for (int i = 2; i >= 1; --i) {
                p.setPen(Qt::NoPen);
                // Alpha 13 of 255 is about 5 %. The loop draws the wider layer first with 13 / 2 =
                // 6 in whole numbers, then the narrower one with 13, so the shadow fades outwards.
                p.setBrush(QColor(0, 0, 0, 13 / i));
                p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, i), 6, 6);
            }
            p.setBrush(theme.color("background"));
            // The piece ends 1 px above the widget's lower edge, which leaves a strip of the
            // shadow visible beneath it.
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), 6, 6);
        }
        ui::kit::paint_icon(p, QRectF(10, (height() - 13) / 2.0, 13, 13), icon_, 13, text);
        p.setPen(text);
        p.drawText(QRect(10 + 13 + 6, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(label_));
    }
    // Only a left release inside the piece counts, so a user can press, drag away and let go
    // without changing anything.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
            return;
        // The setter captures this copy instead of the widget, so it does not depend on the
        // widget's lifetime.
        const prefs::Appearance value = value_;
        change_preferences([value](prefs::Preferences& next) { next.appearance = value; });
    }

private:
    prefs::Appearance value_;
    bool selected_;
    std::string label_;
    ui::kit::Icon icon_;
};

// The track the three pieces sit on.
class ChoiceTrack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::kit::current_theme().color("muted.background"));
        p.drawRoundedRect(rect(), 8, 8);
    }
};

QWidget* appearance_page() {
    const prefs::Preferences p = shown_preferences();
    auto* track = new ChoiceTrack;
    track->setObjectName("appearance");
    auto* line = new QHBoxLayout(track);
    line->setContentsMargins(2, 2, 2, 2);
    line->setSpacing(2);
    // The index in this array is cast to prefs::Appearance, so the order of the entries must
    // follow the enum, just as kNames in AppearanceChoice does.
    const std::pair<ShellText, ui::kit::Icon> pieces[] = {{ShellText::AppearanceSystem, ui::kit::Icon::Monitor},
                                                         {ShellText::AppearanceLight, ui::kit::Icon::Sun},
                                                         {ShellText::AppearanceDark, ui::kit::Icon::Moon}};
    for (int i = 0; i < 3; ++i)
        line->addWidget(new AppearanceChoice(static_cast<prefs::Appearance>(i), p.appearance, tr(pieces[i].first),
                                             pieces[i].second));
    std::vector<QWidget*> rows = {controls::settings_row(tr(ShellText::ColourScheme), std::nullopt, track)};
    if (offers_document_rows())
        rows.push_back(controls::settings_row(tr(ShellText::ReduceMotion), tr(ShellText::ReduceMotionHelp),
                                              switch_for("reduce-motion", p.reduce_motion,
                                                         [](prefs::Preferences& n, bool on) { n.reduce_motion = on; })));
    for (QWidget* row : editor_rows(PageKind::Appearance))
        rows.push_back(row);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(controls::settings_section(std::move(rows)));
    return page;
}

// Passes the whole page, key included, because the key is what tells one extra page from another.
// The helper editor_rows sends only a kind and would not do here.
QWidget* editor_page(const SettingsPage& page) {
    const auto& services = settings_services();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(controls::settings_section(services.editor_rows ? services.editor_rows(page) : std::vector<QWidget*>{}));
    return body;
}

QWidget* about_page() {
    const auto& services = settings_services();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QWidget;
    header->setObjectName("about-header");
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(14);
    head->addWidget(new ui::logo::BrandLogo(56, header));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* product = text_label(app().product_name, 15, 600, "foreground", header);
    product->setObjectName("about-product");
    names->addWidget(product);
    QLabel* version = text_label(l10n::fill_placeholders(l10n::text(ShellText::VersionNumber), {{"version", app().version}}),
                                 12, QFont::Normal, "muted.foreground", header);
    version->setObjectName("about-version");
    names->addWidget(version);
    head->addLayout(names, 1);
    column->addWidget(header);

    std::vector<QWidget*> rows;
    // Read once for the build and copied into the click callback, so the address written to is the
    // one the row shows.
    const std::string address = services.support_address ? services.support_address() : std::string();
    rows.push_back(controls::settings_row(tr(ShellText::Support), address,
                                          push_button("write-support", tr(ShellText::WriteToUs), true, [address] {
                                              if (const auto& open = settings_services().open_url)
                                                  open("mailto:" + address);
                                          }, ui::kit::Icon::Mail)));
    const UpdateCheck& updates = services.updates;
    // The update row appears only when a callback confirms a feed. While a check runs the button
    // changes its label and is disabled, so a second check cannot be started from it.
    if (updates.feed_available && updates.feed_available()) {
        const bool checking = updates.checking && updates.checking();
        QWidget* now = push_button("check-updates", tr(checking ? ShellText::Checking : ShellText::CheckNow), !checking,
                                   [] {
                                       // After the current round of updates, as a menu's choice has
                                       // finished by then.
                                       QTimer::singleShot(0, qApp, [] {
                                           // Looked up when the timer fires, not when the button
                                           // was built. The timer hangs on qApp, so a page rebuilt
                                           // in the meantime does not cancel the check.
                                           if (const auto& check = settings_services().updates.check) check();
                                       });
                                   });
        rows.push_back(controls::settings_row(
            tr(ShellText::CheckUpdatesAutomatically), tr(ShellText::CheckUpdatesHelp),
            group({now, switch_for("check-updates-auto", shown_preferences().check_updates,
                                   [](prefs::Preferences& n, bool on) { n.check_updates = on; })},
                  12)));
    } else {
        // An empty row of no height takes the place of the update row, so the log row keeps the
        // third place in the section with or without a feed.
        auto* empty = new QWidget;
        empty->setObjectName("no-update-row");
        empty->setFixedHeight(0);
        rows.push_back(empty);
    }
    rows.push_back(controls::settings_row(tr(ShellText::LogFiles), tr(ShellText::LogFilesHelp),
                                          push_button("open-logs", tr(ShellText::OpenFolder), true, [] {
                                              const auto& s = settings_services();
                                              // No folder, or no callback to name one, ends the
                                              // click without effect.
                                              auto dir = s.logs_dir ? s.logs_dir() : std::nullopt;
                                              if (!dir)
                                                  return;
                                              std::error_code ec;
                                              // The folder may not exist before the first log is
                                              // written, so it is made before it is opened. The
                                              // error_code overload reports a failure in ec
                                              // instead of throwing a filesystem_error out of the
                                              // click callback.
                                              std::filesystem::create_directories(*dir, ec);
                                              if (s.open_folder)
                                                  s.open_folder(*dir);
                                          })));
    column->addWidget(controls::settings_section(std::move(rows)));

    if (services.models) {
        // The heading and its section are added only if there is something to credit, so no
        // heading stands over an empty section.
        const auto credits = model_credits(services.models->credited());
        if (!credits.empty()) {
            QLabel* heading = text_label(tr(ShellText::Acknowledgements), 13, 600, "foreground");
            heading->setObjectName("acknowledgements");
            column->addWidget(heading);
            std::vector<QWidget*> credit_rows;
            for (const Credit& c : credits) {
                auto* link = new button::Button;
                link->setObjectName(QString::fromStdString("ack-" + c.id));
                // The url is copied into the callback because credits is a local that is gone once
                // the page is built. The services are looked up at the click.
                link->set({.id = "ack-" + c.id, .label = short_project(c.url), .on_click = [url = c.url] {
                               if (const auto& open = settings_services().open_url)
                                   open(url);
                           },
                           .icon = ui::kit::Icon::ExternalLink,
                           .size = button::ButtonSize::Small,
                           .kind = button::ButtonKind::Ghost});
                credit_rows.push_back(controls::settings_row(c.title, c.description, link));
            }
            column->addWidget(controls::settings_section(std::move(credit_rows)));
        }
    }
    return page;
}

}  // namespace

prefs::Preferences shown_preferences() {
    const auto& services = settings_services();
    // Both a missing callback and a callback that returns null lead to the defaults, so pages can
    // be built before anything is installed.
    prefs::PreferencesHolder* holder = services.preferences ? services.preferences() : nullptr;
    return holder ? holder->current() : prefs::Preferences{};
}

void change_preferences(const std::function<void(prefs::Preferences&)>& set) {
    const auto& services = settings_services();
    prefs::PreferencesHolder* holder = services.preferences ? services.preferences() : nullptr;
    // Without a holder or effects the setter is not even run, and the control's change is not
    // stored.
    if (!holder || !services.effects)
        return;
    // Starts from the holder's current value, not from what the page showed when it was built, so
    // a change made elsewhere since then is kept and only the setter's field differs.
    prefs::Preferences next = holder->current();
    set(next);
    holder->replace(next, *services.effects);
}

std::string_view language_name(std::uint8_t index) {
    static constexpr std::string_view kNames[] = {"English", "Deutsch", "Français", "Español",
                                                  "Magyar",  "Slovenčina", "Română"};
    // Indexes past the end are clamped: 9 becomes 6 and gives the last name. The result points at
    // static text, so callers may keep the view.
    return kNames[std::min<std::uint8_t>(index, 6)];
}

QWidget* page_body(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages, bool compact) {
    auto* body = new QWidget;
    body->setObjectName("settings-page");
    auto* column = new QVBoxLayout(body);
    const int side = compact ? 16 : 32;
    column->setContentsMargins(side, 24, side, 32);
    column->setSpacing(16);
    QLabel* title = text_label(page_title(page, pages), 20, 600, "foreground", body);
    title->setObjectName("settings-page-title");
    column->addWidget(title);
    // Stays null for the assistant page before install_settings and for the models page without a
    // source; the page then shows its title alone.
    QWidget* content = nullptr;
    switch (page.kind) {
        case PageKind::General: content = general_page(); break;
        case PageKind::Appearance: content = appearance_page(); break;
        case PageKind::Extra: content = editor_page(page); break;
        case PageKind::Assistant:
            if (AssistantPage* assistant = assistant_page())
                content = assistant->build([] { redraw(); });
            break;
        case PageKind::Models:
            if (const auto& models = settings_services().models)
                content = models_page(*models, [] { redraw(); });
            break;
        case PageKind::About: content = about_page(); break;
    }
    if (content)
        column->addWidget(content);
    // The scroll area stretches the body to its own height, and this stretch takes the spare room
    // so that short pages stay at the top.
    column->addStretch(1);
    return body;
}

}  // namespace shell::settings
