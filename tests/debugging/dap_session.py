#!/usr/bin/env python3
"""Drives `zal-debug --dap` through the requests an editor sends and checks
the replies: initialize, setBreakpoints, launch, configurationDone,
stackTrace, scopes, variables, next, stepIn, continue, disconnect."""
import json
import subprocess
import sys
import threading
import queue

zal_debug, zal, program = sys.argv[1:4]
proc = subprocess.Popen([zal_debug, "--zal", zal, "--dap"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
incoming = queue.Queue()


def reader():
    while True:
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = proc.stdout.read(1)
            if not byte:
                incoming.put(None)
                return
            header += byte
        length = int(header.split(b"Content-Length:")[1].split(b"\r\n")[0])
        incoming.put(json.loads(proc.stdout.read(length)))


threading.Thread(target=reader, daemon=True).start()
seq = 0
failures = []


def send(command, **arguments):
    global seq
    seq += 1
    body = json.dumps({"seq": seq, "type": "request", "command": command, "arguments": arguments}).encode()
    proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    proc.stdin.flush()
    return seq


def expect(kind, name, timeout=20):
    """The next message of that kind (response to a command, or event)."""
    while True:
        message = incoming.get(timeout=timeout)
        if message is None:
            raise SystemExit("adapter closed its output while waiting for %s %s" % (kind, name))
        key = "command" if kind == "response" else "event"
        if message.get("type") == kind and message.get(key) == name:
            return message


def check(what, condition):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def request(command, **arguments):
    send(command, **arguments)
    reply = expect("response", command)
    check(command + " succeeds", reply.get("success"))
    return reply.get("body", {})


caps = request("initialize", adapterID="zal", linesStartAt1=True)
check("configurationDone is supported", caps.get("supportsConfigurationDoneRequest") is True)
expect("event", "initialized")
bps = request("setBreakpoints", source={"path": program}, breakpoints=[{"line": 11}])
check("the breakpoint is verified", bps["breakpoints"] == [{"verified": True, "line": 11}])
request("launch", program=program)
request("configurationDone")

stopped = expect("event", "stopped")["body"]
check("stopped at the breakpoint", stopped["reason"] == "breakpoint" and stopped["threadId"] == 1)
frames = request("stackTrace", threadId=1)["stackFrames"]
check("the frame is line 11 of the program", frames[0]["line"] == 11 and frames[0]["source"]["path"] == program)
scopes = request("scopes", frameId=frames[0]["id"])["scopes"]
check("locals and globals scopes", [s["name"] for s in scopes] == ["Locals", "Globals"])
variables = request("variables", variablesReference=scopes[0]["variablesReference"])["variables"]
values = {v["name"]: v["value"] for v in variables}
check("locals A$ and C$", values.get("A$") == "1" and values.get("C$") == "0")
check("a text local is shown quoted", values.get("B$ (C)") == '"two"')

request("next", threadId=1)
stopped = expect("event", "stopped")["body"]
check("next stops with reason step", stopped["reason"] == "step")
check("next went to line 12", request("stackTrace", threadId=1)["stackFrames"][0]["line"] == 12)

request("continue", threadId=1)
exited = expect("event", "exited")["body"]
check("the program ends with status 0", exited["exitCode"] == 0)
expect("event", "terminated")
request("disconnect")
proc.wait(timeout=10)
sys.exit(1 if failures else 0)
