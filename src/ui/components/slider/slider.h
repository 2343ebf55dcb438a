#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "ui/components/slider/slider_state.h"

class QLineEdit;

namespace ui::components::slider {

enum class SliderTrack : std::uint8_t { Temperature = 0, Tint = 1, Plain = 2 };

// What the owner shows: built anew when its model changes and handed to Slider::set.
struct SliderRecord {
    std::string label;
    std::optional<std::string> unit{};
    std::optional<std::string> tip{};
    double value = 0;
    double min = 0;
    double max = 1;
    double default_value = 0;
    double step = 0;
    unsigned decimals = 0;
    std::function<void(double)> on_change;
    SliderTrack track = SliderTrack::Plain;
};

class Track;
class ValueBox;
class ResetButton;

// The numeric setting control: caption, reset button, value box (or, while typing, a text box)
// and the track with its thumb. It keeps no value: every change goes to on_change and shows once
// the owner hands the new value back.
class Slider : public QWidget {
public:
    explicit Slider(QWidget* parent = nullptr);
    void set(SliderRecord record);
    const SliderRecord& record() const { return record_; }

    bool editing() const { return input_ != nullptr; }
    bool dragging() const { return dragging_; }

    // The shown value text: the number and its unit.
    QString display_text() const;
    float value_fraction() const;
    float default_fraction() const;
    bool default_inside() const;
    Commit commit() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Track;
    friend class ValueBox;
    friend class ResetButton;
    void start_typing();
    void finish_typing(bool evaluate);

    SliderRecord record_;
    QWidget* caption_ = nullptr;
    ResetButton* reset_ = nullptr;
    ValueBox* value_ = nullptr;
    Track* track_ = nullptr;
    QLineEdit* input_ = nullptr;
    bool dragging_ = false;
};

}  // namespace ui::components::slider
