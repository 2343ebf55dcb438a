"""The program's stand-in editor end for the client tests: started, waited for, stopped."""
import contextlib
import os
import subprocess
import sys
import time


@contextlib.contextmanager
def stand_in_editor(program, env, editor_dir):
    os.makedirs(editor_dir, exist_ok=True)
    editor = subprocess.Popen([program, "--test-editor-end", editor_dir], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(500):
            if os.path.exists(os.path.join(editor_dir, "ready")):
                break
            time.sleep(0.01)
        else:
            sys.exit("the stand-in editor end did not start")
        yield
    finally:
        open(os.path.join(editor_dir, "stop"), "w").close()
        try:
            editor.wait(timeout=10)
        except subprocess.TimeoutExpired:
            editor.kill()
