#!/usr/bin/python3
"""An SMTP peer on loopback for the report-mail tests.

Listens on HOST at a free port, writes the port to PORT_FILE once it accepts connections, and
records every message it takes in DIR as N.helo, N.from, N.rcpt (one address a line), N.subject,
N.to, N.body (decoded to UTF-8 with Python's own decoders), N.dateskew (seconds between the
Date header and the arrival) and last N.eml (the bytes after DATA).
--refuse ADDRESS answers 550 to that recipient. A MODE makes it misbehave: helo-501,
close-at-greeting, silent, no-quit-reply (the connection closes after QUIT without 221),
multiline-helo (a three-line reply to
HELO, its lines apart).
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import email.utils
import os
import socket
import time

from aiosmtpd.smtp import SMTP


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value or "")))


class Recorder:
    def __init__(self, directory, refuse):
        self.directory = directory
        self.refuse = refuse
        self.count = 0

    async def handle_HELO(self, server, session, envelope, hostname):
        if args.mode == "helo-501":
            return "501 Syntax: HELO hostname refused here"
        session.host_name = hostname
        return "250 peer"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        message = email.message_from_bytes(envelope.original_content)
        parts = {
            "helo": session.host_name or "",
            "from": envelope.mail_from,
            "rcpt": "\n".join(envelope.rcpt_tos),
            "subject": decoded(message["Subject"]),
            "to": decoded(message["To"]),
            "body": message.get_payload(decode=True).decode("iso2022_jp"),
            # Seconds between the Date header and the arrival, whatever zones both are in.
            "dateskew": str(int(abs(
                email.utils.parsedate_to_datetime(message["Date"]).timestamp() - time.time()))),
        }
        for name, text in parts.items():
            with open(base + "." + name, "w", encoding="utf-8", newline="") as f:
                f.write(text)
        with open(base + ".raw", "wb") as f:
            f.write(envelope.original_content)
        # The file the tests wait for comes last.
        os.rename(base + ".raw", base + ".eml")
        return "250 Message accepted"


class LinesApart(SMTP):
    # The lines of one reply arrive in separate reads, as from a slow server.
    async def smtp_HELO(self, hostname):
        self.session.host_name = hostname
        await self.push("250-peer")
        await asyncio.sleep(0.2)
        await self.push("250-more about the peer")
        await asyncio.sleep(0.2)
        await self.push("250 peer")


class NoQuitReply(SMTP):
    async def smtp_QUIT(self, arg):
        self.transport.close()


async def misbehave(reader, writer):
    if args.mode == "close-at-greeting":
        writer.close()
        return
    await reader.read()  # silent: never greets, waits for the client to give up


async def main():
    loop = asyncio.get_running_loop()
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    if args.mode in ("close-at-greeting", "silent"):
        server = await asyncio.start_server(misbehave, args.host, 0, family=family)
    else:
        handler = Recorder(args.dir, args.refuse)
        kind = {"no-quit-reply": NoQuitReply, "multiline-helo": LinesApart}.get(args.mode, SMTP)
        server = await loop.create_server(
            lambda: kind(handler, decode_data=False, enable_SMTPUTF8=False),
            args.host, 0, family=family)
    port = server.sockets[0].getsockname()[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(args.port_file + ".tmp", args.port_file)
    parent = os.getppid()

    async def orphaned():
        # A test that died cannot stop its peer: the peer goes with it.
        while os.getppid() == parent:
            await asyncio.sleep(1)
        server.close()

    watch = asyncio.ensure_future(orphaned())
    async with server:
        try:
            await server.serve_forever()
        except asyncio.CancelledError:
            pass
    watch.cancel()


parser = argparse.ArgumentParser()
parser.add_argument("--host", default="127.0.0.1")
parser.add_argument("--port-file", required=True)
parser.add_argument("--dir", required=True)
parser.add_argument("--mode", default="normal")
parser.add_argument("--refuse", default="")
args = parser.parse_args()
asyncio.run(main())
