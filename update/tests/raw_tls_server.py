#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 for one connection, run by the update client's
tests: it prints its port, reads the request's head, sends the answer file's
bytes as it is told, and closes as it is told.

usage: raw_tls_server.py CERT KEY ANSWER RECORD CLOSE
  RECORD  bytes per TLS record (0: the whole answer in one write)
  CLOSE   "tcp": close the connection after the answer;
          "notify-wait": send close_notify, then keep TCP open until the
          client closes it (as servers that wait for the client's own
          close_notify do)
"""
import socket
import ssl
import sys


def main():
    cert, key, answer_file, record, close = sys.argv[1:6]
    record = int(record)
    with open(answer_file, "rb") as stream:
        answer = stream.read()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(30)
    print(listener.getsockname()[1], flush=True)
    connection, _ = listener.accept()
    connection.settimeout(30)
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    try:
        tls = context.wrap_socket(connection, server_side=True)
        request = b""
        while b"\r\n\r\n" not in request:
            data = tls.recv(4096)
            if not data:
                return
            request += data
        step = record if record > 0 else max(len(answer), 1)
        for at in range(0, len(answer), step):
            tls.sendall(answer[at:at + step])
        if close == "notify-wait":
            try:
                plain = tls.unwrap()  # close_notify, then wait for the client's
                plain.recv(1)
            except (OSError, ssl.SSLError):
                pass
        else:
            tls.close()
    except (OSError, ssl.SSLError):
        pass


if __name__ == "__main__":
    main()
