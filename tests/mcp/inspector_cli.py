"""The --mcp mode through the MCP inspector's command-line client, started from a Claude Desktop
settings file with other members, into which our own set-up wrote the program's entry.
Usage: inspector_cli.py NODE PROGRAM SET_UP_TOOL"""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile

from stand_in import stand_in_editor

node, program, set_up = sys.argv[1:4]
modules = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules")
cli = os.path.join(modules, "@modelcontextprotocol", "inspector-cli", "build", "cli.js")
work = tempfile.mkdtemp(prefix="zvp-inspector-")
atexit.register(shutil.rmtree, work, True)
runtime = os.path.join(work, "run")
os.mkdir(runtime, 0o700)
claude = os.path.join(work, "config", "Claude")
os.makedirs(claude)
config = os.path.join(claude, "claude_desktop_config.json")
other_server = '{"command": "npx", "args": ["-y", "server-filesystem", "/tmp"]}'
with open(config, "w") as f:
    f.write('{\n  "globalShortcut": "Alt+Space",\n  "mcpServers": {\n    "filesystem": ' + other_server +
            '\n  },\n  "preferences": {"menuBarEnabled": false}\n}\n')
env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


done = subprocess.run([set_up, program], env=env, capture_output=True, text=True)
if done.returncode != 0:
    sys.exit("the set-up did not write the entry: " + done.stderr)
text = open(config).read()
settings = json.loads(text)
check(settings["mcpServers"]["zorvik-tavel"] == {"command": program, "args": ["--mcp"]}, "the entry")
check(settings["globalShortcut"] == "Alt+Space" and settings["preferences"] == {"menuBarEnabled": False}
      and other_server in text, "the other members kept")

editor_dir = os.path.join(work, "editor")


def inspect(*method):
    # The client finds its own package.json from the parent of the working folder.
    done = subprocess.run([node, cli, "--cli", "--config", config, "--server", "zorvik-tavel", *method],
                          cwd=modules, env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        failures.append(" ".join(method) + ": exit " + str(done.returncode) + ": " + done.stderr.strip())
        return {}
    return json.loads(done.stdout)


with stand_in_editor(program, env, editor_dir):
    tools = inspect("--method", "tools/list").get("tools", [])
    names = [t["name"] for t in tools]
    check(len(names) == 14 and names[0] == "app_status" and names[-1] == "export_video", "tools/list: " + str(names))
    call = inspect("--method", "tools/call", "--tool-name", "add_marker", "--tool-arg", "name=Intro",
                   "--tool-arg", "at=5")
    check(call.get("isError") is False, "add_marker succeeds")
    check(call.get("structuredContent") == {"tool": "add_marker", "args": {"name": "Intro", "at": 5},
                                            "client": "inspector-cli"}, "the call reaches the editor: " + str(call))
    with open(os.path.join(editor_dir, "calls.jsonl")) as f:
        check(len(f.readlines()) == 1, "one call relayed")

if failures:
    sys.exit("failed: " + "; ".join(failures))
print("ok")
