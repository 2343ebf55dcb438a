// The --mcp mode through the official TypeScript SDK's client, against the stand-in editor end.
// Usage: node sdk_client.mjs PROGRAM
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const program = process.argv[2];
const work = mkdtempSync(join(tmpdir(), "zvp-sdk-"));
const runtime = join(work, "run");
mkdirSync(runtime, { mode: 0o700 });
const editorDir = join(work, "editor");
mkdirSync(editorDir);
// The transport's default environment holds only HOME, LOGNAME, PATH, SHELL, TERM and USER: the
// --mcp process must find the editor from the home folder alone, while the editor has a runtime
// folder of its own that the server never hears of.
process.env.HOME = work;
const editorEnv = { ...process.env, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: join(work, "data") };
const editor = spawn(program, ["--test-editor-end", editorDir], { env: editorEnv, stdio: "ignore" });
const fail = (what) => { console.error("failed: " + what); process.exitCode = 1; };

try {
  for (let i = 0; i < 500 && !existsSync(join(editorDir, "ready")); ++i) await new Promise((r) => setTimeout(r, 10));
  const client = new Client({ name: "sdk-test", version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command: program, args: ["--mcp"], stderr: "pipe" }));
  const { tools } = await client.listTools();
  if (tools.length !== 14 || tools[0].name !== "app_status" || tools[13].name !== "export_video") fail("tool list");
  const marker = await client.callTool({ name: "add_marker", arguments: { name: "Intro", at: 5 } });
  const sc = marker.structuredContent;
  if (marker.isError || sc?.client !== "sdk-test" || sc?.args?.name !== "Intro" || sc?.args?.at !== 5) fail("add_marker");
  // A string cut inside a surrogate pair, as JavaScript cuts it, reaches the editor as U+FFFD.
  const cut = await client.callTool({ name: "add_marker", arguments: { name: "Intro \u{1F3AC}".slice(0, 7) } });
  if (cut.isError || cut.structuredContent?.args?.name !== "Intro \uFFFD") fail("lone surrogate");
  writeFileSync(join(editorDir, "reply.json"), JSON.stringify({ Err: { code: "denied", message: "No." } }));
  const denied = await client.callTool({ name: "split_clip", arguments: { at: 1 } });
  if (!denied.isError || denied.content[0].text !== "No.") fail("error reply");
  // Lines refused unread are answered by their id at once, not after the client's own time-out.
  const quick = { timeout: 5000 };
  const tooLarge = (r) => r.isError && r.content[0].text === "The arguments are too large.";
  const long = await client.callTool({ name: "add_marker", arguments: { name: "x".repeat(8 * 1024 * 1024) } },
                                     undefined, quick);
  if (!tooLarge(long)) fail("over-long line");
  const large = await client.callTool({ name: "add_captions_from_srt", arguments: { srt: "x".repeat(245761) } },
                                      undefined, quick);
  if (!tooLarge(large)) fail("arguments over every tool's limit");
  let deep = 1;
  for (let i = 0; i < 130; ++i) deep = [deep];
  try {
    await client.callTool({ name: "add_marker", arguments: { name: "d", x: deep } }, undefined, quick);
    fail("nesting too deep: answered as a result");
  } catch (e) {
    if (e.code !== -32600) fail("nesting too deep: " + e.message);
  }
  await client.close();
  // A host with no screen in its environment, and no editor listening: nothing is started (it
  // could only fail in the toolkit), and the answer comes at once instead of after 20 s.
  const bare = mkdtempSync(join(tmpdir(), "zvp-sdk-bare-"));
  const lone = new Client({ name: "sdk-test", version: "1.0.0" });
  await lone.connect(new StdioClientTransport({ command: program, args: ["--mcp"], stderr: "pipe",
                                                env: { HOME: bare, PATH: process.env.PATH } }));
  const started = Date.now();
  const off = await lone.callTool({ name: "app_status", arguments: {} }, undefined, quick);
  if (!off.isError || !off.content[0].text.includes("is not listening")) fail("no screen: " + off.content[0].text);
  if (Date.now() - started > 3000) fail("no screen: the answer took " + (Date.now() - started) + " ms");
  await lone.close();
} finally {
  writeFileSync(join(editorDir, "stop"), "");
  editor.kill("SIGTERM");
}
if (!process.exitCode) console.log("ok");
