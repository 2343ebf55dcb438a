"""The --mcp mode end to end: a stand-in editor end of the same executable, the server on
pipes, and an MCP client of our own. Usage: bridge_e2e.py PROGRAM"""
import json
import os
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator
from stand_in import stand_in_editor

program = sys.argv[1]
work = tempfile.mkdtemp(prefix="zvp-mcp-")
runtime = os.path.join(work, "run")
os.mkdir(runtime, 0o700)
# Both sides find each other from the home folder; the editor's runtime folder is its own.
env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime)
editor_dir = os.path.join(work, "editor")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with stand_in_editor(program, env, editor_dir):
    # Input that ends before initialize: status 1 and not a byte on either stream.
    early = subprocess.run([program, "--mcp"], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check((early.returncode, early.stdout, early.stderr) == (1, b"", b""), "input ended before initialize")
    server = subprocess.Popen([program, "--mcp"], env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def rpc(message):
        server.stdin.write(json.dumps(message) + "\n")
        server.stdin.flush()
        return json.loads(server.stdout.readline())

    init = rpc({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                           "clientInfo": {"name": "py-client", "version": "1"}}})
    check(init["result"]["serverInfo"]["name"] == "zorvik-tavel", "serverInfo")
    server.stdin.write('{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
    tools = rpc({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})["result"]["tools"]
    check(len(tools) == 14, "fourteen tools")
    for tool in tools:
        Draft202012Validator.check_schema(tool["inputSchema"])
    call = rpc({"jsonrpc": "2.0", "id": 3, "method": "tools/call",
                "params": {"name": "add_marker", "arguments": {"name": "Intro", "at": 5}}})["result"]
    check(call["isError"] is False, "add_marker succeeds")
    check(call["structuredContent"] == {"tool": "add_marker", "args": {"name": "Intro", "at": 5},
                                        "client": "py-client"}, "arguments and client reach the editor")
    with open(os.path.join(editor_dir, "reply.json"), "w") as f:
        json.dump({"Ok": {"text": "t", "data": {"n": 1}, "image": {"mime": "image/png", "data": "iVBO"}}}, f)
    full = rpc({"jsonrpc": "2.0", "id": 4, "method": "tools/call", "params": {"name": "list_clips"}})["result"]
    check(full["content"] == [{"type": "text", "text": "t"},
                              {"type": "image", "data": "iVBO", "mimeType": "image/png"}], "text and image")
    check(full["structuredContent"] == {"n": 1}, "structured data")
    with open(os.path.join(editor_dir, "reply.json"), "w") as f:
        json.dump({"Err": {"code": "no_document", "message": "Open a project first."}}, f)
    err = rpc({"jsonrpc": "2.0", "id": 5, "method": "tools/call", "params": {"name": "app_status"}})["result"]
    check(err == {"content": [{"type": "text", "text": "Open a project first."}], "isError": True}, "error reply")
    before = open(os.path.join(editor_dir, "calls.jsonl")).read()
    unknown = rpc({"jsonrpc": "2.0", "id": 6, "method": "tools/call", "params": {"name": "nope"}})["result"]
    check(unknown["isError"] is True, "unknown tool")
    check(open(os.path.join(editor_dir, "calls.jsonl")).read() == before, "an unknown name relays nothing")
    server.stdin.close()
    check(server.wait(timeout=30) == 0, "exit status 0")
    check(server.stderr.read() == "", "nothing on stderr")

if failures:
    sys.exit("failed: " + ", ".join(failures))
print("ok")
