#pragma once

#include <QColor>
#include <QPixmap>

#include <cstdint>
#include <optional>
#include <string_view>

class QPainter;
class QRectF;

namespace ui::kit {

// The icon set: one drawing per name, "icons/{name}.svg" among the program's resources.
enum class Icon : std::uint16_t {
    AlertTriangle,
    ArrowLeft,
    ArrowRight,
    AudioLines,
    Blend,
    Bookmark,
    Captions,
    Check,
    ChevronDown,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    ChevronsUpDown,
    Circle,
    CircleAlert,
    CircleCheck,
    Copy,
    Diamond,
    Download,
    ExternalLink,
    Eye,
    EyeOff,
    Film,
    Folder,
    FolderPlus,
    Headphones,
    Help,
    Home,
    Image,
    Info,
    Keyboard,
    Layers,
    Link,
    Lock,
    Magnet,
    Maximize,
    Menu,
    Minimize,
    Minus,
    MoreHorizontal,
    Music,
    Palette,
    Pause,
    Play,
    Plus,
    Redo,
    Restore,
    Scissors,
    Search,
    Settings,
    Sparkles,
    Split,
    Square,
    Trash,
    Type,
    Undo,
    Unlock,
    Upload,
    Volume,
    VolumeOff,
    X,
    ZoomIn,
    ZoomOut,
    ArrowLeftToLine,
    ArrowRightToLine,
    BetweenHorizontalStart,
    SquareSplitHorizontal,
    ArrowUpFromLine,
    FoldHorizontal,
    Camera,
    Frame,
    ListVideo,
    MousePointer,
    ArrowRightFromLine,
    ArrowLeftRight,
    Gauge,
    MoveHorizontal,
    ChevronsLeftRight,
    Hand,
    Maximize2,
    FolderOpen,
    StepBack,
    StepForward,
    Repeat,
    Clapperboard,
    Compass,
    FileText,
    GraduationCap,
    Images,
    Inbox,
    MonitorPlay,
    Package,
    SlidersHorizontal,
    Smartphone,
    SunMoon,
    Bot,
    HardDriveDownload,
    Sun,
    Moon,
    Monitor,
    Mail,
    ArrowUp,
    FileInput,
    FlipHorizontal2,
    FlipVertical2,
    Bold,
    Italic,
    Clock,
    ListOrdered,
    BookOpen,
    Lightbulb,
    kCount
};
inline constexpr std::uint16_t kNoIcon = 0xFFFF;

std::string_view icon_name(Icon icon);
// "icons/x.svg" → Icon::X; nothing for a path outside the set.
std::optional<Icon> icon_at(std::string_view path);

// The drawing in one colour at size x size logical px, for the screen's pixel ratio; cached.
QPixmap icon_pixmap(Icon icon, int size, const QColor& color, qreal pixel_ratio = 1);
// Draws the icon centred in the box.
void paint_icon(QPainter& painter, const QRectF& box, Icon icon, int size, const QColor& color);

}  // namespace ui::kit
