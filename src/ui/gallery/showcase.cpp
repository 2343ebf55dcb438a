/*
 * Builds the main gallery page: rows of buttons, tabs, segmented controls, sliders, a menu and
 * tooltips, each under a heading. Components that hold a selection are run through owned(), which
 * plays the part of an owner: a change is written to a shared State, then the component gets a new
 * record made from it. Texts go through sample(), which picks German or English while the page is
 * being built, so the language must be set before make_showcase is called. The caller owns the
 * returned window.
 */
#include "ui/gallery/showcase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <string_view>
#include <utility>

#include "l10n/language.h"
#include "ui/components/button/button.h"
#include "ui/components/kbd/kbd.h"
#include "ui/components/menu/menu.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/components/tooltip/tip.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/controls.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/widgets/icon_button.h"

namespace ui::gallery {
namespace {

using namespace components;
using button::ButtonKind;
using button::ButtonSize;

// The page background. It asks for the theme at every paint, so a repaint after a theme change
// picks up the new colour without the page being rebuilt.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kit::qcolor(palette::theme_variant_style(kit::current_theme().dark)[palette::Role::background]));
    }
};

// A section title that is cut with "…" when the page is too narrow. Unlike the page background,
// its colour is fixed when it is built.
QWidget* heading(const char* text) {
    auto* fit = new fit::FitLabel(0, "heading");
    fit->set({text, std::nullopt, kit::TypeScale::title(),
              kit::qcolor(palette::theme_variant_style(kit::current_theme().dark)[palette::Role::muted_text])});
    return fit;
}

// Adds a left-aligned row to the page. The row joins the page before it is filled, so widgets made
// without a parent are adopted by the window as soon as they are added to it.
QHBoxLayout* row(QVBoxLayout* page) {
    auto* r = new QHBoxLayout;
    r->setSpacing(12);
    r->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    page->addLayout(r);
    return r;
}

// What the gallery's owner keeps: the selections the components report.
struct State {
    // Indexes of the selected entries, counted from 0, so view = 1 starts on the second segment,
    // "List". The panel tabs of both widths use panel_tab, and two segmented controls use zoom.
    std::size_t doc_tab = 0, panel_tab = 0, zoom = 0, view = 1, tool = 0;
    double volume = 80, blur = 4.5;
    bool snap = true;
};

// Keeps the redraw functions alive until the process ends; nothing is removed from it. The
// closures in it also hold shared copies of State, which keeps the raw pointers into State valid
// after make_showcase has returned.
std::vector<std::shared_ptr<void>>& owners() {
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

// Hands a component its record now and again after each change it reports, as an owner does
// when its model changes.
void owned(std::function<void(std::function<void()> redraw)> show) {
    // The function has to call itself later, so it lives behind a shared pointer and captures a
    // weak one. A strong capture would make it own itself and it could not be freed.
    auto again = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak = again;
    *again = [show, weak] {
        // Each run hands show a fresh redraw, which runs this same function again. It redraws just
        // the component that this show sets, not others that read the same state.
        show([weak] {
            if (auto f = weak.lock())
                (*f)();
        });
    };
    // After owned() returns this is the lasting strong reference. Without it the weak pointer
    // would be empty and a redraw would silently do nothing.
    owners().push_back(again);
    (*again)();
}

// The samples in German too, long compounds and all, so that --lang de shows how the components
// fit the longer words of a translation.
const char* sample(const char* english) {
    // Keyed by the exact English text. Changing a sample in the page means changing its key here
    // too, or German falls back to English for it.
    static const std::pair<std::string_view, const char*> german[] = {
        {"Buttons", "Schaltflächen"},
        {"Export", "Exportieren"},
        {"Cancel", "Abbrechen"},
        {"Skip", "Überspringen"},
        {"Delete", "Löschen"},
        {"Small", "Klein"},
        {"Medium", "Mittel"},
        {"Large", "Groß"},
        {"Icon buttons, switch, input, keys", "Symbolschaltflächen, Schalter, Eingabefeld, Tasten"},
        {"Search effects", "Effekte durchsuchen"},
        {"Tabs", "Registerkarten"},
        {"Opening titles", "Eröffnungstitel"},
        {"Interview – long take", "Interview – lange Einstellung"},
        {"Holiday 2026", "Urlaubsfilm 2026"},
        {"Media", "Medien"},
        {"Titles", "Titel"},
        {"Effects", "Effekte"},
        {"Transitions", "Übergänge"},
        {"Text on the picture", "Text auf dem Bild"},
        {"Segments", "Segmente"},
        {"Fit", "Einpassen"},
        {"Fill", "Ausfüllen"},
        {"Grid", "Raster"},
        {"List", "Liste"},
        {"Select", "Auswählen"},
        {"Cut", "Ausschneiden"},
        {"Left", "Links"},
        {"A much longer middle choice", "Eine wesentlich längere mittlere Auswahl"},
        {"Right", "Rechts"},
        {"Slider, menu, tooltip, fitted label", "Schieberegler, Menü, Kurzinfo, eingepasste Beschriftung"},
        {"Volume", "Lautstärke"},
        {"Blur", "Weichzeichner"},
        {"Copy", "Kopieren"},
        {"Split at the playhead", "An der Abspielposition teilen"},
        {"Paste attributes", "Attribute einfügen"},
        {"Split clip", "Clip teilen"},
        {"Cuts the selected clip at the playhead.", "Teilt den ausgewählten Clip an der Abspielposition."},
        {"Razor", "Rasierklinge"},
        {"Ripple delete", "Löschen und Lücke schließen"},
        {"A full-width button with a long label", "Eine Schaltfläche über die ganze Breite mit langer Beschriftung"},
        {"A label too long for its place", "Eine Beschriftung, die für ihren Platz zu lang ist"},
    };
    // Any language other than German shows the English samples.
    if (l10n::current_language() != l10n::Language::Deutsch)
        return english;
    // The key is a string_view, so this compares the characters and not the pointers.
    for (const auto& [en, de] : german)
        if (en == english)
            return de;
    // A text without an entry comes back as the caller's own pointer, so callers should pass
    // string literals or something that lives as long.
    return english;
}

}  // namespace

std::unique_ptr<QWidget> make_showcase() {
    auto window = std::make_unique<Page>();
    window->setObjectName("gallery");
    // The callbacks outlive this function, so the state is shared with them instead of living on
    // the stack.
    auto state = std::make_shared<State>();
    auto* page = new QVBoxLayout(window.get());
    page->setContentsMargins(20, 16, 20, 16);
    page->setSpacing(10);

    // Buttons: four kinds, three sizes, icon, disabled, full width.
    page->addWidget(heading(sample("Buttons")));
    auto* kinds = row(page);
    const std::pair<ButtonKind, const char*> all_kinds[] = {
        {ButtonKind::Primary, sample("Export")}, {ButtonKind::Secondary, sample("Cancel")}, {ButtonKind::Ghost, sample("Skip")}, {ButtonKind::Danger, sample("Delete")}};
    for (auto [kind, label] : all_kinds) {
        auto* b = new button::Button;
        // The id is made from the translated label: "button-Cancel" in English becomes
        // "button-Abbrechen" in German. Code that looks a button up by id has to allow for the
        // language.
        b->set({.id = std::string("button-") + label, .label = label, .shortcut = "secondary-e", .on_click = [] {}, .kind = kind});
        kinds->addWidget(b);
        auto* off = new button::Button;
        // The disabled twin gets its own prefix, so the two ids in a pair stay different.
        off->set({.id = std::string("button-off-") + label, .label = label, .on_click = [] {}, .disabled = true, .kind = kind});
        kinds->addWidget(off);
    }
    auto* sizes = row(page);
    const std::pair<ButtonSize, const char*> all_sizes[] = {
        {ButtonSize::Small, sample("Small")}, {ButtonSize::Medium, sample("Medium")}, {ButtonSize::Large, sample("Large")}};
    for (auto [size, label] : all_sizes) {
        auto* b = new button::Button;
        b->set({.id = label, .label = label, .on_click = [] {}, .icon = kit::Icon::Sparkles, .size = size,
                .kind = ButtonKind::Secondary});
        sizes->addWidget(b);
    }
    auto* chooser = new button::Button;
    // dropdown_button takes an ordinary button record and returns the one to set, so the chooser
    // is still a plain Button.
    chooser->set(button::dropdown_button({.id = "sequence-preset", .label = "1080p 25 fps", .on_click = [] {}}));
    sizes->addWidget(chooser);
    auto* wide = new button::Button;
    wide->setFixedWidth(160);
    wide->set({.id = "wide", .label = sample("A full-width button with a long label"), .on_click = [] {}, .full_width = true,
               .kind = ButtonKind::Primary});
    sizes->addWidget(wide);

    // Icon buttons, switch, line input, key chips.
    page->addWidget(heading(sample("Icon buttons, switch, input, keys")));
    auto* icons = row(page);
    const kit::Icon tools[] = {kit::Icon::Scissors, kit::Icon::Magnet, kit::Icon::Diamond, kit::Icon::Eye, kit::Icon::Lock};
    // The index also picks the states on show: the second tool, the magnet, is selected, and the
    // fifth, the lock, is disabled.
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        auto* b = new widgets::IconButton;
        b->set({.icon = tools[i], .id = "tool-" + std::to_string(i), .tooltip = std::string(kit::icon_name(tools[i])),
                .on_click = [] {}, .selected = i == 1, .disabled = i == 4});
        icons->addWidget(b);
    }
    auto* sw = new kit::Switch("snap");
    // The round trip in full: snap starts true, a click reports false, the state stores false, and
    // redraw sets a record with false. The switch is captured as a plain pointer, since the window
    // owns it.
    owned([sw, state](auto redraw) {
        sw->set({state->snap, false, [state, redraw](bool on) {
                     // The state is written first because redraw runs at once and reads it; the
                     // other way round the component would be given its old value again.
                     state->snap = on;
                     redraw();
                 }});
    });
    icons->addWidget(sw);
    auto* sw_off = new kit::Switch("linked");
    // Set once and not through owned(), as its callback changes nothing.
    sw_off->set({false, true, [](bool) {}});
    icons->addWidget(sw_off);
    auto* input = new kit::LineInput;
    input->setPlaceholderText(sample("Search effects"));
    input->setFixedWidth(180);
    icons->addWidget(input);
    for (const char* binding : {"secondary-shift-z", "alt-left", "delete", "cmd-k"}) {
        auto* chip = new kbd::KbdChip({kit::format_keystroke(binding)});
        icons->addWidget(chip);
    }
    auto* tinted = new kbd::KbdChip({"Space", palette::label_color(5)});
    icons->addWidget(tinted);

    // Tabs.
    page->addWidget(heading(sample("Tabs")));
    auto* strip = new tabs::TabStrip;
    strip->setFixedWidth(620);
    // The labels are looked up again on every redraw, but the strip's choice comes from doc_tab,
    // which starts at the first tab.
    owned([strip, state](auto redraw) {
        strip->set({{{"a", sample("Opening titles")}, {"b", sample("Interview – long take"), true}, {"c", sample("Holiday 2026")}},
                    "doc-tabs", state->doc_tab,
                    [state, redraw](std::size_t i) {
                        state->doc_tab = i;
                        redraw();
                    },
                    [](std::size_t) {}});
    });
    page->addWidget(strip);

    auto* panels = row(page);
    // The same five tabs at a roomy and a tight width, to show how they fold.
    for (int width : {340, 200}) {
        auto* tabs_row = new tabs::PanelTabs;
        tabs_row->setFixedWidth(width);
        // width is captured by value because this closure runs again long after the loop has
        // ended. It also chooses the id: 340 gives "left-tabs" and 200 gives "right-tabs", the one
        // the German test looks for.
        owned([tabs_row, state, width](auto redraw) {
            tabs_row->set({{sample("Media"), sample("Titles"), sample("Effects"), sample("Transitions"), "Audio"},
                           {std::nullopt, sample("Text on the picture")},
                           width == 340 ? "left-tabs" : "right-tabs",
                           state->panel_tab,
                           [state, redraw](std::size_t i) {
                               state->panel_tab = i;
                               redraw();
                           }});
        });
        panels->addWidget(tabs_row);
    }

    // Segmented controls.
    page->addWidget(heading(sample("Segments")));
    auto* segs = row(page);
    // Adds one segmented control whose selection lives in *slot. The slot must point into State,
    // because the callback writes through it after this function has returned. A fixed_width of 0
    // leaves the width to the layout.
    auto add_control = [&](std::vector<segmented::Segment> segments, std::string id, std::size_t* slot, bool compact,
                           bool full_width, int fixed_width) {
        auto* control = new segmented::SegmentedControl;
        if (fixed_width)
            control->setFixedWidth(fixed_width);
        // Captures copies of the parameters, which are gone by the time a redraw needs them; the
        // slot is copied as a pointer, so reads and writes still reach the shared state.
        owned([control, segments, id, slot, compact, full_width](auto redraw) {
            control->set({segments, id, *slot,
                          [slot, redraw](std::size_t i) {
                              *slot = i;
                              redraw();
                          },
                          compact, full_width, false});
        });
        segs->addWidget(control);
    };
    add_control({{sample("Fit")}, {sample("Fill")}, {"100%"}}, "zoom", &state->zoom, false, false, 0);
    add_control({{sample("Grid")}, {sample("List")}}, "view", &state->view, true, false, 0);
    // The first two segments have an icon and no text, so their tooltips carry the names.
    add_control({{std::nullopt, tooltip::TipContent{sample("Select")}, kit::Icon::Home},
                 {std::nullopt, tooltip::TipContent{sample("Cut")}, kit::Icon::Scissors},
                 {"Text", std::nullopt, kit::Icon::Type}},
                "tool", &state->tool, false, false, 0);
    // Uses the zoom slot as well. Both controls have three segments, so an index stored by either
    // one is in range for the other.
    add_control({{sample("Left")}, {sample("A much longer middle choice")}, {sample("Right")}}, "align", &state->zoom, false, true, 260);

    // Sliders, menu, tooltips, fitted labels.
    page->addWidget(heading(sample("Slider, menu, tooltip, fitted label")));
    auto* lower = row(page);
    auto* sliders = new QVBoxLayout;
    // Pass 0 is the volume, from 0 to 200 % in whole steps; pass 1 is the blur, from 0 to 20 in
    // steps of 0.1 with one decimal, starting at 4.5.
    for (int i = 0; i < 2; ++i) {
        auto* slider = new slider::Slider;
        slider->setFixedWidth(260);
        // A raw pointer into the state, which the stored closures of the switch and tabs keep
        // alive.
        double* value = i == 0 ? &state->volume : &state->blur;
        owned([slider, value, i](auto redraw) {
            slider::SliderRecord r;
            r.label = i == 0 ? sample("Volume") : sample("Blur");
            r.unit = i == 0 ? std::optional<std::string>("%") : std::nullopt;
            r.value = *value;
            r.min = 0;
            r.max = i == 0 ? 200 : 20;
            r.default_value = i == 0 ? 100 : 0;
            r.step = i == 0 ? 1 : 0.1;
            r.decimals = i == 0 ? 0 : 1;
            // Stores the value before the redraw, which builds the whole record again and so shows
            // the number just reported.
            r.on_change = [value, redraw](double v) {
                *value = v;
                redraw();
            };
            slider->set(std::move(r));
        });
        sliders->addWidget(slider);
    }
    // The sliders were added while their layout had no parent; joining the row is what gives them
    // to the window.
    lower->addLayout(sliders);
    // The menu is placed in the page as an ordinary widget, so it is visible without being opened.
    auto* menu_box = new menu::Menu;
    menu_box->set({menu::MenuItem{.id = "cut", .label = sample("Cut"), .hint = kit::format_keystroke("secondary-x"),
                                  .on_select = [] {}, .icon = kit::Icon::Scissors},
                   menu::MenuItem{.id = "copy", .label = sample("Copy"), .hint = kit::format_keystroke("secondary-c"), .on_select = [] {}},
                   menu::Separator{},
                   menu::MenuItem{.id = "split", .label = sample("Split at the playhead"), .hint = "S", .on_select = [] {},
                                  .icon = kit::Icon::Split},
                   menu::MenuItem{.id = "off", .label = sample("Paste attributes"), .on_select = [] {}, .disabled = true},
                   menu::Separator{},
                   menu::MenuItem{.id = "delete", .label = sample("Delete"), .hint = kit::format_keystroke("delete"),
                                  .on_select = [] {}, .icon = kit::Icon::Trash, .danger = true}});
    // Aligned to the top so that the menu keeps its own height when the row is taller.
    lower->addWidget(menu_box, 0, Qt::AlignTop);
    auto* tips = new QVBoxLayout;
    // The tips are built directly as widgets, so they can be seen without hovering over anything.
    tips->addWidget(tooltip::Tip::build({sample("Split clip"), sample("Cuts the selected clip at the playhead."), "ctrl-k", sample("Razor")}));
    tips->addWidget(tooltip::Tip::build({sample("Ripple delete"), std::nullopt, "shift-delete"}));
    auto* fitted = new fit::FitLabel(0, "fitted");
    fitted->setFixedWidth(120);
    // No hide_below is given, so a text wider than the 120 px is cut with "…" and offered as a
    // tooltip, but not hidden.
    fitted->set({sample("A label too long for its place")});
    tips->addWidget(fitted);
    lower->addLayout(tips);
    // Takes up the spare height, so the rows stay together at the top when the window is taller
    // than they need.
    page->addStretch(1);
    return window;
}

}  // namespace ui::gallery
