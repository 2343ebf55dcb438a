"""A person's journeys through the real editor, driven by its test-script mode.

    journeys.py PROGRAM WORKDIR JOURNEY

JOURNEY is 1 to 6, or "faults" for the script's own errors; "media" makes the test clip they all use. Journey 1 leaves its project in WORKDIR for journeys 2 and 3. Each start gets the
journey's own data and settings folders, so what one start keeps is what the next finds.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

RATE = 25
SECONDS = 6
BITS = 8  # the frame number, drawn as a row of black and white squares


# A loaded machine may take long over any step: each wait lasts as long as the test run gives this
# journey, ending a little before the run would stop it so that the failure names its step.
DEADLINE = time.monotonic() + float(os.environ.get("ZVP_TEST_TIMEOUT", "600")) - 15


def seconds_left():
    """Seconds left of the journey's time."""
    return max(1, int(DEADLINE - time.monotonic()))


class JourneyFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


def make_clip(path):
    """A 6 s 640x360 test pattern with its frame number drawn in, as digits and as bits, and a sine."""
    boxes = []
    for bit in range(BITS):
        x = 8 + bit * 40
        boxes.append(f"drawbox=x={x}:y=8:w=32:h=32:color=black:t=fill")
        boxes.append(f"drawbox=x={x}:y=8:w=32:h=32:color=white:t=fill:enable='mod(floor(n/{1 << bit}),2)'")
    video = ",".join(["drawtext=text='%{frame_num}':x=20:y=300:fontsize=40:fontcolor=white:box=1:boxcolor=black"] + boxes)
    command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
               "-f", "lavfi", "-i", f"testsrc2=size=640x360:rate={RATE}:duration={SECONDS}",
               "-f", "lavfi", "-i", f"sine=frequency=440:duration={SECONDS}",
               "-vf", video, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(path)]
    try:
        made = subprocess.run(command, capture_output=True, text=True, timeout=seconds_left())
    except (OSError, subprocess.TimeoutExpired) as error:
        raise SystemExit(f"journeys: ffmpeg could not make the test clip: {error}")
    if made.returncode != 0 or not path.exists():
        raise SystemExit(f"journeys: ffmpeg could not make the test clip:\n{made.stderr}")


class Editor:
    def __init__(self, program, folder):
        self.program = program
        self.folder = folder
        self.env = dict(os.environ)
        self.env.update({
            "QT_QPA_PLATFORM": "offscreen",
            "XDG_DATA_HOME": str(folder / "data"),
            "XDG_CONFIG_HOME": str(folder / "config"),
            "TAVEL_NO_AUDIO": "1",
        })
        self.starts = 0

    def _script(self, lines):
        self.starts += 1
        script = self.folder / f"start-{self.starts}.txt"
        script.write_text("\n".join(lines) + "\n", encoding="utf-8")
        return script

    def run(self, lines, timeout=None, status=0, paths=()):
        """Runs a script to its end, the paths given to the program as a person's start does; answers its
        standard error."""
        timeout = timeout or seconds_left()
        script = self._script(lines)
        running = subprocess.Popen([self.program, "--test-script", str(script), *map(str, paths)], cwd=self.folder,
                                   env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            _, errors = running.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            running.kill()
            _, errors = running.communicate()
            raise JourneyFailed(f"{script.name} did not end within {timeout} s:\n{errors}")
        check(running.returncode == status, f"{script.name} ended with status {running.returncode}:\n{errors}")
        return errors

    def run_and_kill(self, lines, sign, timeout=None, how=signal.SIGKILL):
        """Runs a script until it writes the file `sign`, then kills the program as a crash would, or ends
        it as a session manager does (SIGTERM)."""
        timeout = timeout or seconds_left()
        script = self._script(lines)
        sign_path = self.folder / sign
        sign_path.unlink(missing_ok=True)
        errors = self.folder / f"start-{self.starts}.err"
        with open(errors, "w") as err:
            running = subprocess.Popen([self.program, "--test-script", str(script)], cwd=self.folder, env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=err)
            deadline = time.monotonic() + timeout
            while not sign_path.exists():
                if running.poll() is not None:
                    raise JourneyFailed(f"{script.name} ended before {sign} with status {running.returncode}:\n"
                                        f"{errors.read_text()}")
                if time.monotonic() > deadline:
                    running.kill()
                    raise JourneyFailed(f"{script.name} did not reach {sign} within {timeout} s")
                time.sleep(0.1)
            os.kill(running.pid, how)
            ending = seconds_left()
            try:
                running.wait(timeout=ending)
            except subprocess.TimeoutExpired:
                running.kill()
                raise JourneyFailed(f"{script.name} did not end within {ending} s of signal {how}")
        return errors.read_text()


def history_steps(path):
    return path.read_text(encoding="utf-8").splitlines()


def run_tool(command, text=True):
    try:
        return subprocess.run(command, capture_output=True, text=text, timeout=seconds_left())
    except (OSError, subprocess.TimeoutExpired) as error:
        raise JourneyFailed(f"{command[0]} could not run: {error}")


def probe(path):
    out = run_tool(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_type,codec_name,width,height,r_frame_rate:format=duration",
                          "-of", "json", str(path)])
    check(out.returncode == 0, f"ffprobe cannot read {path.name}: {out.stderr}")
    return json.loads(out.stdout)


def gray_frames(path, width, height, crop=None, at=None, pixel="gray"):
    """The frames as rows of luma bytes (or of `pixel`'s); `crop` is (w, h, x, y), `at` one time in seconds."""
    filters = []
    if crop:
        filters.append("crop={}:{}:{}:{}".format(*crop))
        width, height = crop[0], crop[1]
    else:
        filters.append(f"scale={width}:{height}")
    filters.append(f"format={pixel}")
    command = ["ffmpeg", "-v", "error"]
    if at is not None:
        command += ["-ss", str(at)]
    command += ["-i", str(path)]
    if at is not None:
        command += ["-frames:v", "1"]
    command += ["-vf", ",".join(filters), "-f", "rawvideo", "-"]
    out = run_tool(command, text=False)
    check(out.returncode == 0, f"ffmpeg cannot decode {path.name}: {out.stderr.decode(errors='replace')}")
    size = width * height * (3 if pixel == "rgb24" else 1)
    return [out.stdout[i:i + size] for i in range(0, len(out.stdout) - size + 1, size)], width


def frame_numbers(path):
    """The number each frame of a 1920x1080 export shows in its squares (the clip scaled three times)."""
    frames, width = gray_frames(path, 1920, 1080, crop=(1000, 150, 0, 0))
    numbers = []
    for frame in frames:
        n = 0
        for bit in range(BITS):
            x, y = (8 + bit * 40 + 16) * 3, (8 + 16) * 3
            if frame[y * width + x] > 128:
                n |= 1 << bit
        numbers.append(n)
    return numbers


def without_relative(document):
    for media in document["timeline"]["media"]:
        media.pop("relative", None)
    return document


def marker_names(value):
    if isinstance(value, dict):
        found = [m.get("name") for m in value.get("markers", []) if isinstance(m, dict)]
        return found + [n for v in value.values() for n in marker_names(v)]
    if isinstance(value, list):
        return [n for v in value for n in marker_names(v)]
    return []


def light_pixels(frame, width, box):
    """The near-white pixels of an RGB frame in the box, every second one each way."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1, 2) for x in range(x0, x1, 2)
               if min(frame[(y * width + x) * 3:(y * width + x) * 3 + 3]) >= 215)


# --- the journeys

def journey_1(work):
    """Ctrl+N, an import, an insert at the playhead, a split, a title and a transition."""
    editor = Editor(PROGRAM, fresh(work / "j1"))
    clip = work / "clip.mp4"
    project = work / "journey.ztav"
    project.unlink(missing_ok=True)
    editor.run(NEW_PROJECT_WITH_CLIP + [
        # The insert, the split, the title and the transition happen where a person presses the keys:
        # in the timeline, with the playhead set in the timecode field.
        "click timeline-area",
        "key ,",
        "click timecode",
        "type 00:00:02:00",
        "key Return",
        "click timeline-area",
        "key Ctrl+K",
    ] + ADD_TITLE + [
        "key Ctrl+D",
        "history history.txt",
        f'answer save "{project}"',
        "key Ctrl+S",
        "wait text doc-status Saved",
        "quit",
    ])
    steps = history_steps(editor.folder / "history.txt")
    check(steps[-4:] == ["Insert", "Split", "Title", "Transition"], f"the history reads {steps}")
    check(project.exists(), f"{project.name} was not saved")
    del clip


def journey_2(work):
    """The project exported for YouTube at 1080p, checked with ffprobe and by its pictures."""
    editor = Editor(PROGRAM, fresh(work / "j2"))
    out = editor.folder / "out.mp4"
    editor.run(OPEN_PROJECT(work) + [
        "key Ctrl+Shift+E",
        "click export-youtube_1080p",
        "click sheet-ok",
        f'answer save "{out}"',
        f"timeout {seconds_left()}",
        "wait toast Export finished: out.mp4",
        "quit",
    ])
    check(out.exists(), "out.mp4 was not written")
    info = probe(out)
    streams = {s["codec_type"]: s for s in info["streams"]}
    video, audio = streams.get("video"), streams.get("audio")
    check(video and video["codec_name"] == "h264", f"the video is not h264: {video}")
    check((video["width"], video["height"]) == (1920, 1080), f"the video is {video['width']}x{video['height']}")
    check(audio and audio["codec_name"] == "aac", f"the sound is not aac: {audio}")
    num, den = (int(v) for v in video["r_frame_rate"].split("/"))
    duration = float(info["format"]["duration"])
    check(abs(duration - SECONDS) <= den / num, f"the export lasts {duration} s, not {SECONDS} s within a frame")
    numbers = frame_numbers(out)
    check(numbers == list(range(len(numbers))) and len(numbers) == SECONDS * RATE,
          f"the frame numbers read {numbers}")
    # The title sits in the middle of the picture from 2 s on: its white letters light its box, where
    # the clip's own picture at that time has colour bars.
    box = (460, 470, 1460, 610)
    exported, width = gray_frames(out, 1920, 1080, at=4, pixel="rgb24")
    source, _ = gray_frames(work / "clip.mp4", 1920, 1080, at=4, pixel="rgb24")
    untitled, _ = gray_frames(out, 1920, 1080, at=1, pixel="rgb24")
    lit, before = light_pixels(exported[0], width, box), light_pixels(source[0], width, box)
    check(lit > before + 1500, f"the title's box has {lit} light pixels at 4 s, the clip alone {before}")
    check(light_pixels(untitled[0], width, box) < 100, "the title's box is lit at 1 s, before the title")


def journey_3(work):
    """Two exports queued; the running one cancelled leaves nothing behind, the next one finishes."""
    editor = Editor(PROGRAM, fresh(work / "j3"))
    first, second = editor.folder / "first.mp4", editor.folder / "second.mp4"
    editor.run(OPEN_PROJECT(work) + [
        "key Ctrl+Shift+E",
        "click export-youtube_1080p",
        f'answer save "{first}"',
        "click sheet-queue",
        "key Ctrl+Shift+E",
        "click export-youtube_1080p",
        f'answer save "{second}"',
        "click sheet-queue",
        # The export pill in the title bar sends this from the focus; the offscreen window is too
        # narrow to show it. A person has clicked back into the editor by then.
        "click timeline-area",
        "action tavel::ShowQueue",
        "click queue-sheet/queue-cancel-1",
        "wait toast Export cancelled.",
        f"timeout {seconds_left()}",
        "wait text queue-sheet/queue-status-2 Done",
        "click queue-sheet/sheet-close",
        "quit",
    ])
    check(not first.exists(), "the cancelled export left first.mp4")
    left = [p.name for p in editor.folder.iterdir() if p.name.startswith(".")]
    check(not left, f"the cancelled export left {left}")
    check(second.exists() and probe(second)["streams"], "second.mp4 was not written")


def journey_4(work):
    """A marker, the work kept safe, a crash; the next start offers it back; saved, it is offered no more."""
    editor = Editor(PROGRAM, fresh(work / "j4"))
    kept = editor.folder / "kept.json"
    editor.run_and_kill(NEW_PROJECT_WITH_CLIP + [
        "click timeline-area",
        "key ,",
        "key M",
        "history history.txt",
        # Work is kept at most once in 30 s.
        f"timeout {seconds_left()}",
        "wait kept",
        f"dump {kept}",
        "touch killed-now",
        "hold",
    ], "killed-now")
    check(history_steps(editor.folder / "history.txt")[-1] == "Marker", "m did not add a marker step")
    check("Marker 1" in marker_names(json.loads(kept.read_text())), "m did not add \"Marker 1\"")
    saved = editor.folder / "again.ztav"
    reopened = editor.folder / "reopened.json"
    recovered = editor.folder / "recovered.json"
    errors = editor.run([
        "answer kept open",
        f"dump {recovered}",
        f'answer save "{saved}"',
        "key Ctrl+Shift+S",
        "wait text doc-status Saved",
        "quit",
    ])
    check("asked kept:" in errors, "the start after the crash did not offer the kept work")
    check(json.loads(recovered.read_text()) == json.loads(kept.read_text()),
          "the recovered document differs from the one kept before the crash")
    check(saved.exists(), f"{saved.name} was not written")
    errors = editor.run([
        f'answer open "{saved}"',
        "key Ctrl+O",
        "wait text doc-status Saved",
        f"dump {reopened}",
        "quit",
    ])
    check("asked kept:" not in errors, "the start after a clean quit offered kept work again")
    # A save also notes each media file's path from the project's folder.
    check(without_relative(json.loads(reopened.read_text())) == json.loads(kept.read_text()),
          f"{saved.name} reopens different from the document kept before the crash")


def journey_5(work):
    """The assistant turned on and off from the title bar's menu; the session ends with an unsaved tab:
    no question is asked, and the work is offered next time."""
    editor = Editor(PROGRAM, fresh(work / "j5"))
    # Turning the assistant on or off rebuilds the title bar from inside the menu's own click.
    editor.run(NEW_PROJECT_WITH_CLIP + [
        "menu View > VO Duzuduv > Turn On for This Session",
        "menu View > VO Duzuduv > Turn Off VO Duzuduv",
        "menu View > VO Duzuduv > Turn On for This Session",
        "logout",
    ])
    recovered = editor.folder / "recovered.json"
    errors = editor.run([
        "answer kept open",
        f"dump {recovered}",
        "answer save-changes dont-save",
        "quit",
    ])
    check("asked kept:" in errors, "the start after the session's end did not offer the unsaved work")
    media = json.loads(recovered.read_text())["timeline"]["media"]
    check([m["name"] for m in media] == ["clip.mp4"], f"the recovered document holds {media}")


def journey_6(work):
    """A saved project edited and ended by SIGTERM, started again with the project named: the recovery and
    the file are one tab, and it holds the work kept."""
    editor = Editor(PROGRAM, fresh(work / "j6"))
    project = editor.folder / "one.ztav"
    editor.run_and_kill(NEW_PROJECT_WITH_CLIP + [
        f"answer save {project}",
        "key Ctrl+S",
        "wait text doc-status Saved",
        "click timeline-area",
        "key M",
        f"timeout {seconds_left()}",
        "wait kept",
        "touch ended-now",
        "hold",
    ], "ended-now", how=signal.SIGTERM)
    tabs = editor.folder / "tabs.txt"
    recovered = editor.folder / "recovered.json"
    errors = editor.run([
        "answer kept open",
        f"tabs {tabs}",
        f"dump {recovered}",
        "answer save-changes dont-save",
        "quit",
    ], paths=[project])
    check("asked kept:" in errors, "the start with the project named did not offer the kept work")
    shown = tabs.read_text(encoding="utf-8").splitlines()
    check(len(shown) == 1 and shown[0].endswith("\t" + str(project)), f"the open tabs are {shown}")
    check("Marker 1" in marker_names(json.loads(recovered.read_text())), "the tab does not hold the kept marker")


def script_faults(work):
    """A line that does not parse stops the start; a widget that is not there ends the run; both say where."""
    editor = Editor(PROGRAM, fresh(work / "faults"))
    errors = editor.run(["key Ctrl+N", "frobnicate now"], status=2)
    check("start-1.txt:2: unknown command 'frobnicate'" in errors, f"an unknown command reads:\n{errors}")
    check("asked" not in errors and "key to" not in errors, "a script that does not parse was run")
    errors = editor.run(["timeout 1", "click no-such-widget", "quit"], status=3)
    check("start-2.txt:2: no visible widget named 'no-such-widget'" in errors, f"a missing widget reads:\n{errors}")


NEW_PROJECT_WITH_CLIP = [
    "key Ctrl+N",
    "click sequence-sheet/sheet-ok",
    "answer open ../clip.mp4",
    "key Ctrl+I",
    "wait toast 1 file imported",
    "doubleclick media-[0-9]*",
]

ADD_TITLE = ["key Ctrl+T"]


def OPEN_PROJECT(work):
    return [
        f'answer open "{work / "journey.ztav"}"',
        "key Ctrl+O",
        "wait text doc-status Saved",
        "click timeline-area",
    ]


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "data").mkdir(parents=True)
    (folder / "config").mkdir()
    return folder


JOURNEYS = {"faults": script_faults, "1": journey_1, "2": journey_2, "3": journey_3, "4": journey_4, "5": journey_5, "6": journey_6}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[3] not in [*JOURNEYS, "media"]:
        raise SystemExit(__doc__)
    PROGRAM = sys.argv[1]
    work = Path(sys.argv[2]).resolve()
    work.mkdir(parents=True, exist_ok=True)
    if sys.argv[3] == "media":
        # Made once before the journeys: a clip replaced under a saved project would read as changed.
        made = work / f"clip-{os.getpid()}.mp4"
        make_clip(made)
        os.replace(made, work / "clip.mp4")
        print("journeys: the test clip is made")
        sys.exit(0)
    if not (work / "clip.mp4").exists():
        raise SystemExit(f"journeys: {work / 'clip.mp4'} is missing: run this with the journey 'media' first")
    try:
        JOURNEYS[sys.argv[3]](work)
    except JourneyFailed as failed:
        print(f"journey {sys.argv[3]}: {failed}", file=sys.stderr)
        sys.exit(1)
    print(f"journey {sys.argv[3]}: passed")
