// The real editor under test control (--test-editor), reached through --mcp by the official SDK's
// client: reads match the project, an allowed change is one undo step, a denied one answers so,
// a change allowed for the session goes on unasked, an allowed export writes a file that ffprobe
// reads, a question dies with its caller, calls leave no menus behind, a waiting question sends
// progress to a host that asked for it and otherwise ends before the host gives up, and a
// cancelled call leaves "Allow for This Session" standing. Usage: node editor_e2e.mjs PROGRAM
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const program = process.argv[2];
const work = mkdtempSync(join(tmpdir(), "zvp-editor-"));
const runtime = join(work, "run");
mkdirSync(runtime, { mode: 0o700 });
const editorDir = join(work, "editor");
mkdirSync(editorDir);
const movie = join(work, "clip.mp4");
try {
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi",
    "-i", "sine=duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", movie]);
} catch (e) {
  console.error("ffmpeg could not make the test movie: " + e.message);
  process.exit(1);
}
const output = join(work, "out.mp4");
writeFileSync(join(editorDir, "paths.txt"), movie + "\n");
writeFileSync(join(editorDir, "answers.txt"),
  ["allow_once", "deny", "allow_session", "allow_once", "wait", "wait", "file", "wait", "allow_session", "wait",
   "deny"].join("\n") + "\n");
writeFileSync(join(editorDir, "save-as.txt"), output + "\n");
process.env.HOME = work;
const editorEnv = { ...process.env, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: join(work, "data"),
  QT_QPA_PLATFORM: "offscreen", TAVEL_NO_AUDIO: "1" };
const editor = spawn(program, ["--test-editor", editorDir], { env: editorEnv, stdio: "ignore" });
const fail = (what) => { console.error("failed: " + what); process.exitCode = 1; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Every wait is for an event: a machine under load may take long, and the test run's own time
// limit (the test program's threads shown before it) stops a step that never comes.
const patient = { timeout: 600000 };
const waitFor = async (ready) => { while (!(await ready())) await sleep(20); };
const asked = () => (existsSync(join(editorDir, "asked")) ? Number(readFileSync(join(editorDir, "asked"), "utf8")) : 0);
const waitAsked = (n) => waitFor(() => asked() >= n, "question " + n);
const counts = async () => {
  const file = join(editorDir, "counts");
  if (existsSync(file)) unlinkSync(file);
  writeFileSync(join(editorDir, "count-request"), "");
  await waitFor(() => existsSync(file), "the widget counts");
  return Object.fromEntries(readFileSync(file, "utf8").trim().split("\n").map((l) => l.split(" ")).map(([k, v]) => [k, Number(v)]));
};

try {
  await waitFor(() => existsSync(join(editorDir, "ready")));
  const client = new Client({ name: "Claude", version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: program, args: ["--mcp"], stderr: "pipe" }), patient);
  let status;
  await waitFor(async () => {
    status = (await client.callTool({ name: "app_status", arguments: {} }, undefined, patient)).structuredContent;
    return status?.current?.clips > 0;
  });
  const clips = (await client.callTool({ name: "list_clips", arguments: {} }, undefined, patient)).structuredContent.clips;
  if (clips.length !== status.current.clips || clips[0].track !== "V1") fail("list_clips " + JSON.stringify(clips));

  const marker = await client.callTool({ name: "add_marker", arguments: { name: "Intro", at: 1 } }, undefined, patient);
  if (marker.isError || marker.content[0].text !== "Marker added.") fail("add_marker " + JSON.stringify(marker));
  const markers = (await client.callTool({ name: "list_markers", arguments: {} }, undefined, patient)).structuredContent.markers;
  if (markers.length !== 1 || markers[0].name !== "Intro" || markers[0].at !== 1) fail("markers " + JSON.stringify(markers));

  const split = await client.callTool({ name: "split_clip", arguments: { at: 1.5 } }, undefined, patient);
  if (!split.isError || split.content[0].text !== "The user did not allow this.") fail("denied " + JSON.stringify(split));
  const after = (await client.callTool({ name: "list_clips", arguments: {} }, undefined, patient)).structuredContent.clips;
  if (after.length !== clips.length) fail("a denied split changed the project");

  // Allowed for the session: the next change runs without a question; the export still asks.
  const volume = await client.callTool({ name: "set_clip_volume", arguments: { clip: clips[0].id, db: -3 } }, undefined, patient);
  if (volume.isError || volume.content[0].text !== "Volume set.") fail("volume " + JSON.stringify(volume));
  const second = await client.callTool({ name: "add_marker", arguments: { name: "Outro", at: 1.5 } }, undefined, patient);
  if (second.isError || second.content[0].text !== "Marker added.") fail("unasked marker " + JSON.stringify(second));
  const exported = await client.callTool({ name: "export_video", arguments: { preset: "web_small" } }, undefined, patient);
  if (exported.isError || exported.content[0].text !== "Exported out.mp4.") fail("export " + JSON.stringify(exported));
  const probe = execFileSync("ffprobe", ["-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", output]);
  if (!probe.toString().includes("video")) fail("ffprobe reads no video stream");
  await client.close();

  // A question dies with its caller: cancelled by the assistant, or its --mcp killed, the open
  // question is withdrawn (the change is not made) and the next call does not wait behind it.
  const connect = async () => {
    const transport = new StdioClientTransport({ command: program, args: ["--mcp"], stderr: "pipe" });
    const c = new Client({ name: "Claude", version: "1.0.0" });
    await c.connect(transport, patient);
    return { c, transport };
  };
  const { c: asker } = await connect();
  const abort = new AbortController();
  const cancelled = asker.callTool({ name: "split_clip", arguments: { at: 1 } }, undefined, { ...patient, signal: abort.signal });
  await waitAsked(5);
  abort.abort();
  await cancelled.catch(() => {});
    const unchanged = (await asker.callTool({ name: "list_clips", arguments: {} }, undefined, patient)).structuredContent.clips;
  if (unchanged.length !== clips.length) fail("a cancelled split changed the project");
  await asker.close();
  const { c: doomed, transport: doomedTransport } = await connect();
  doomed.callTool({ name: "split_clip", arguments: { at: 1 } }, undefined, patient).catch(() => {});
  await waitAsked(6);
  process.kill(doomedTransport.pid, "SIGKILL");
  const { c: next } = await connect();
  const still = (await next.callTool({ name: "list_clips", arguments: {} }, undefined, patient)).structuredContent.clips;
  if (still.length !== clips.length) fail("the split of a killed caller changed the project");

  // Calls leave nothing behind: the menus are the same before and after.
  const before = await counts();
  for (let i = 0; i < 15; ++i) await next.callTool({ name: "list_markers", arguments: {} }, undefined, patient);
  const afterCalls = await counts();
  if (afterCalls.menus !== before.menus) fail(`menus grew from ${before.menus} to ${afterCalls.menus} over 15 calls`);
  await next.close();

  // A host that asked for progress hears of the waiting question; one that did not is told that
  // nobody answered before its own time-out (shortened here from a minute to 3 s).
  const paced = async (answerWithoutProgressMs) => {
    const transport = new StdioClientTransport({ command: program, args: ["--mcp"], stderr: "pipe",
      env: { HOME: work, PATH: process.env.PATH, TAVEL_TEST_PROGRESS_MS: "200",
             TAVEL_TEST_ANSWER_WITHOUT_PROGRESS_MS: String(answerWithoutProgressMs) } });
    const c = new Client({ name: "Claude", version: "1.0.0" });
    await c.connect(transport, patient);
    return c;
  };
  const host = await paced(3000);
  const progress = [];
  const waited = await host.callTool({ name: "add_marker", arguments: { name: "Waited", at: 0.5 } }, undefined, {
    timeout: 600000, resetTimeoutOnProgress: true,
    onprogress: (p) => {
      progress.push(p.progress);
      if (progress.length === 1) writeFileSync(join(editorDir, "answer"), "allow_once\n");
    } });
  if (waited.isError || waited.content[0].text !== "Marker added.") fail("answered after progress " + JSON.stringify(waited));
  if (progress.length < 1 || progress.some((p, i) => i > 0 && p <= progress[i - 1])) fail("progress " + JSON.stringify(progress));
  const unanswered = await host.callTool({ name: "split_clip", arguments: { at: 1 } }, undefined, patient);
  if (!unanswered.isError || unanswered.content[0].text !== "Nobody answered in the app in time, so nothing was changed.")
    fail("no answer before the host's time-out " + JSON.stringify(unanswered));
  await host.close();

  // A cancelled call ends its connection, not "Allow for This Session": the next change is not asked.
  // Its questions are answered by the list, however long a loaded machine takes to show them.
  const keeper = await paced(600000);
  const allowed = await keeper.callTool({ name: "add_marker", arguments: { name: "Kept", at: 0.25 } }, undefined, patient);
  if (allowed.isError) fail("allowed for the session " + JSON.stringify(allowed));
  const stop = new AbortController();
  const exporting = keeper.callTool({ name: "export_video", arguments: { preset: "web_small" } }, undefined,
                                    { signal: stop.signal, onprogress: () => {} });
  await waitAsked(10);
  stop.abort();
  await exporting.catch(() => {});
  const unasked = await keeper.callTool({ name: "add_marker", arguments: { name: "Unasked", at: 0.75 } }, undefined, patient);
  if (unasked.isError || unasked.content[0].text !== "Marker added.") fail("asked again after a cancel " + JSON.stringify(unasked));
  if (asked() !== 10) fail("questions asked: " + asked());
  await keeper.close();
} finally {
  // The quit asks about the unsaved project, which nobody answers here.
  const gone = new Promise((r) => editor.once("exit", r));
  editor.kill("SIGTERM");
  const late = setTimeout(() => editor.kill("SIGKILL"), 2000);
  await gone;
  clearTimeout(late);
}
if (!process.exitCode) console.log("ok");
