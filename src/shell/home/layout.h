#pragma once

namespace shell::home {

// The navigation column's width and the main column's largest width.
inline constexpr float kNavWidth = 248;
inline constexpr float kMainMax = 1080;

// The width the page content gets in a start screen of this width.
float content_width(float screen_width);
// Column counts by content width: wide from 760, narrow below 520.
int task_columns(float content);
int tile_columns(float content);
int recent_columns(float content);
int sample_columns(float content);
// The preview height of a recent card: the card width for a gap of 16 at 16 to 10, at least 60.
float recent_preview_height(float content, int columns);

}  // namespace shell::home
