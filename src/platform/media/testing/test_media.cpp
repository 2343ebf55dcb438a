/*
 * Makes the media that tests read, by running ffmpeg on synthetic pictures and tones, and reads
 * the frame index back out of a decoded picture. A table maps each fixture name to ffmpeg
 * arguments; get() looks the name up, while make() takes its arguments from the caller. Both hold
 * one process-wide lock and record finished paths in one set, so a path is made at most once in a
 * process. The pattern drawn by picture_source() and the sampling in frame_code() are two halves
 * of one code and must change together.
 */
#include "platform/media/testing/test_media.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace platform::media::testing {

namespace {

// The picture filter draws its digits with this font, so the fixtures built by movie() need it
// installed; without it ffmpeg fails and the program stops.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string picture_source(double seconds, const std::string& rate) {
    return "color=c=gray:s=128x72:r=" + rate + ":d=" + std::to_string(seconds) +
           ",format=yuv420p"
           ",geq=lum='if(lt(Y\\,32)\\,if(bitand(N\\,pow(2\\,floor(X/16)))\\,235\\,16)\\,128)':cb=128:cr=128"
           ",drawtext=fontfile=" +
           kFont + ":text=%{frame_num}:x=4:y=42:fontsize=22:fontcolor=white";
}

std::string tone(int rate, double seconds, int frequency = 440) {
    return "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(rate) +
           ":duration=" + std::to_string(seconds);
}

using Args = std::vector<std::string>;

// ffmpeg applies options to the next file named, so the inputs come first and the codec options
// after them, where they belong to the output path added later. With empty sound arguments there
// is no second input and sound_source is ignored.
Args movie(double seconds, const std::string& rate, Args video, Args sound, const std::string& sound_source) {
    Args args = {"-f", "lavfi", "-i", picture_source(seconds, rate)};
    if (!sound.empty()) {
        args.insert(args.end(), {"-f", "lavfi", "-i", sound_source});
    }
    args.insert(args.end(), video.begin(), video.end());
    args.insert(args.end(), sound.begin(), sound.end());
    return args;
}

// The same order as in movie(): the input first, then the options for the output.
Args sound_file(const std::string& source, Args codec) {
    Args args = {"-f", "lavfi", "-i", source};
    args.insert(args.end(), codec.begin(), codec.end());
    return args;
}

// Fixture name (its file name) to the ffmpeg arguments that make it.
const std::map<std::string, Args>& catalogue() {
    // Building the table only joins strings and happens once, on the first lookup; ffmpeg runs for
    // an entry when get() asks for it.
    static const std::map<std::string, Args> table = {
        // Four seconds with a key frame every second, for forward decoding and seeking.
        {"h264.mp4", movie(4, "30", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-bf", "2"},
                           {"-c:a", "aac", "-b:a", "64k"}, tone(48000, 4))},
        {"h264_ntsc.mp4",
         movie(1, "30000/1001", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "15"}, {}, "")},
        {"prores.mov",
         movie(1, "25", {"-c:v", "prores_ks", "-profile:v", "3"}, {"-c:a", "pcm_s16le"}, tone(48000, 1))},
        {"hevc.mkv",
         movie(1, "30", {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=none"},
               {"-c:a", "flac"}, tone(44100, 1))},
        {"vp9.webm",
         movie(1, "30", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k"},
               {"-c:a", "libopus"}, tone(48000, 1))},
        {"h264.ts", movie(1, "30", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "10"}, {"-c:a", "aac"},
                          tone(48000, 1))},
        // Containers without an index, three seconds with a key frame every second and open groups
        // of pictures, as camcorders write them: MPEG-TS, M2TS (192-byte packets) and an MPEG-2
        // program stream; and a bare MPEG-1 video stream.
        {"gop30.ts", movie(3, "30", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-bf", "2",
                                     "-x264-params", "open-gop=1"},
                           {"-c:a", "aac"}, tone(48000, 3))},
        {"gop30.m2ts", movie(3, "30", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-bf", "2",
                                       "-x264-params", "open-gop=1", "-mpegts_m2ts_mode", "1", "-f", "mpegts"},
                             {"-c:a", "aac"}, tone(48000, 3))},
        {"gop30.mpg", movie(3, "30", {"-c:v", "mpeg2video", "-q:v", "4", "-g", "30", "-bf", "2", "-f", "vob"},
                            {"-c:a", "mp2"}, tone(48000, 3))},
        {"gop30.m1v", movie(3, "30", {"-c:v", "mpeg1video", "-q:v", "4", "-g", "30", "-bf", "0", "-f",
                                      "mpeg1video"},
                            {}, "")},
        {"mjpeg.avi", movie(1, "30", {"-c:v", "mjpeg", "-q:v", "2"}, {"-c:a", "pcm_s16le"}, tone(48000, 1))},
        // A red picture of odd size, and one frame of high definition.
        {"odd.webm",
         {"-f", "lavfi", "-i", "color=c=red:s=64x64:r=30:d=0.1,scale=33:17,format=yuv420p", "-c:v",
          "libvpx-vp9", "-deadline", "realtime"}},
        {"hd.mp4",
         {"-f", "lavfi", "-i", "color=c=gray:s=1280x720:r=30:d=0.034", "-c:v", "libx264", "-preset",
          "ultrafast"}},
        {"u8.wav", sound_file(tone(8000, 0.5), {"-c:a", "pcm_u8"})},
        {"s16.wav", sound_file(tone(44100, 0.5), {"-c:a", "pcm_s16le"})},
        {"s24.wav", sound_file(tone(48000, 0.5), {"-c:a", "pcm_s24le"})},
        {"f32.wav", sound_file(tone(48000, 0.5), {"-c:a", "pcm_f32le"})},
        // Six channels: written with the extensible format header.
        {"s16_6ch.wav", sound_file(tone(48000, 0.25), {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0",
                                                       "-c:a", "pcm_s16le"})},
        {"s16.aiff", sound_file(tone(44100, 0.5), {"-c:a", "pcm_s16be"})},
        {"tone.flac", sound_file(tone(44100, 0.5), {"-c:a", "flac"})},
        {"alac.m4a", sound_file(tone(44100, 0.5), {"-c:a", "alac"})},
        {"tone.mp3", sound_file(tone(44100, 1), {"-c:a", "libmp3lame", "-b:a", "128k"})},
        {"vorbis.ogg", sound_file(tone(44100, 1), {"-c:a", "libvorbis"})},
        {"opus.opus", sound_file(tone(48000, 1), {"-c:a", "libopus", "-b:a", "64k"})},
        {"opus_stereo.ogg", sound_file(tone(48000, 1), {"-ac", "2", "-c:a", "libopus"})},
        {"opus.mp4", sound_file(tone(48000, 1), {"-c:a", "libopus", "-b:a", "64k"})},
        {"opus_44k.mkv", sound_file(tone(44100, 1), {"-c:a", "libopus"})},
        {"aac_51.m4a",
         sound_file(tone(48000, 0.5), {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "aac"})},
        {"two_tracks.mkv",
         {"-f", "lavfi", "-i", tone(48000, 0.5, 440), "-f", "lavfi", "-i", tone(48000, 0.5, 1000), "-map",
          "0", "-map", "1", "-c:a", "flac"}},
    };
    return table;
}

// Guards g_made and is held while ffmpeg runs, so a second thread that wants the same file waits
// until it is complete. The set holds full paths, which keeps equal names in different folders
// apart.
std::mutex g_mutex;
std::set<std::string> g_made;

}  // namespace

test_tools::ToolRun run_ffmpeg(const std::vector<std::string>& arguments) {
    // Files from an earlier run may still be in the folder while g_made starts empty, so -y lets
    // ffmpeg replace them without asking. With -nostdin it does not read the test program's input.
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test_tools::run_tool(all);
}

namespace {

// A fixture that could not be made ends the program: every test after it would read nothing.
void make_or_stop(std::vector<std::string> arguments, const std::filesystem::path& path) {
    // The output path goes last, so every option before it applies to that file.
    arguments.push_back(path.string());
    if (auto run = test_tools::expect_made(run_ffmpeg(arguments), path); !run.ok()) {
        std::ostringstream text;
        text << run;
        std::fprintf(stderr, "ffmpeg could not make %s: %s\n", path.c_str(), text.str().c_str());
        std::abort();
    }
}

}  // namespace

TestMedia::TestMedia(std::filesystem::path folder) : folder_(std::move(folder)) {
    // Uses the member, because the parameter has been moved from. Missing parents are created too,
    // and a folder that exists already is no error.
    std::filesystem::create_directories(folder_);
}

// Only joins the path: nothing is created or recorded, and the test writes the file itself.
std::filesystem::path TestMedia::scratch(const std::string& name) const {
    return folder_ / name;
}

std::filesystem::path TestMedia::get(const std::string& name) const {
    std::filesystem::path path = folder_ / name;
    std::lock_guard lock(g_mutex);
    std::string key = path.string();
    if (g_made.contains(key)) {
        return path;
    }
    // An unknown name is a mistake in the test, so it ends the program just as a failed ffmpeg run
    // does.
    auto found = catalogue().find(name);
    if (found == catalogue().end()) {
        std::fprintf(stderr, "no test media named %s\n", name.c_str());
        std::abort();
    }
    make_or_stop(found->second, path);
    g_made.insert(key);
    return path;
}

// The path alone decides whether the file exists already: a second call with the same name and
// other arguments returns the first file. Names from the catalogue share the set, so use a name of
// your own here.
std::filesystem::path TestMedia::make(const std::string& name, std::vector<std::string> arguments) const {
    std::filesystem::path path = folder_ / name;
    std::lock_guard lock(g_mutex);
    // Recording the path before the file is made is harmless: the lock is still held, and a
    // failure ends the program.
    if (g_made.insert(path.string()).second)
        make_or_stop(std::move(arguments), path);
    return path;
}

// Samples the middle of each block: at width 128 a block is 16 wide, so x is 8, 24, 40 and so on,
// in row 16 of the 32 coded lines. Frame 60 has blocks 2 to 5 white, and 4 + 8 + 16 + 32 = 60. The
// plane needs at least 17 rows. Eight bits hold 0 to 255, so a frame 256 would read as 0.
int frame_code(const unsigned char* luma, size_t stride, unsigned width) {
    int code = 0;
    unsigned block = width / 8;
    for (unsigned k = 0; k < 8; ++k) {
        unsigned x = k * block + block / 2;
        // White is 235 and black 16, so 128 lies about midway and leaves room for the losses of
        // coding.
        if (luma[16 * stride + x] > 128) {
            code |= 1 << k;
        }
    }
    return code;
}

}  // namespace platform::media::testing
