"""A small SMTP server for the monitors' tests, on 127.0.0.1.

Usage: smtp_fixture.py MODE PORT FOLDER [CERT KEY] [USER PASSWORD]
MODE: plain (no TLS offered), starttls (STARTTLS offered and required before anything else) or implicit (TLS
from the first byte). With USER and PASSWORD the server offers AUTH and checks the pair. Each message is stored
in FOLDER as NNN.json: the envelope sender, the recipients in order, whether the session was under TLS, the
login used and the message's bytes. Prints "READY" once it listens.
"""
import email
import email.policy
import json
import os
import ssl
import sys
import warnings

warnings.simplefilter("ignore")

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    mode, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    rest = sys.argv[4:]
    context = None
    if mode in ("starttls", "implicit"):
        cert, key = rest[0], rest[1]
        rest = rest[2:]
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    user, password = (rest[0], rest[1]) if len(rest) >= 2 else (None, None)
    count = [0]

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": list(envelope.rcpt_tos),
                "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
                "login": getattr(session, "qxs_login", None),
                "data": envelope.original_content.decode("latin-1"),
                "header_names": list(message.keys()),
                "headers": {name: str(message[name]) for name in message.keys()},
                "charset": message.get_content_charset(),
                "body": message.get_content(),
            }
            path = os.path.join(folder, "%03d.json" % count[0])
            with open(path + ".tmp", "w") as out:
                json.dump(record, out)
            os.rename(path + ".tmp", path)
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password
        if ok:
            session.qxs_login = user
        return AuthResult(success=ok, auth_data=auth_data)

    kwargs = dict(hostname="127.0.0.1", port=port)
    if user is not None:
        kwargs.update(authenticator=authenticator, auth_required=True,
                      auth_require_tls=(mode == "starttls"))
    if mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    elif mode == "implicit":
        kwargs.update(ssl_context=context)
    controller = Controller(Handler(), **kwargs)
    controller.start()
    print("READY", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
