"""Prints a proxy password in the legacy stored form: the upper-case hex
digits of its RC4 cipher under the key earlier versions built in.

Python's cryptography accepts RC4 keys of a few fixed lengths only, not the
13 bytes used here, so RC4 is written out below from its published
description and first checked against cryptography's ARC4 with a 16-byte key.
"""

import sys
import warnings

LEGACY_KEY = b"Kv7mQz2Lw9bTn"


def rc4(key: bytes, data: bytes) -> bytes:
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def check_against_cryptography() -> None:
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms

    warnings.simplefilter("ignore")
    key = bytes(range(1, 17))
    data = bytes(range(64))
    theirs = Cipher(algorithms.ARC4(key), mode=None).encryptor().update(data)
    if rc4(key, data) != theirs:
        sys.exit("RC4 disagrees with cryptography's ARC4")


def main() -> None:
    check_against_cryptography()
    password = sys.argv[1].encode("ascii")
    print(rc4(LEGACY_KEY, password).hex().upper())


if __name__ == "__main__":
    main()
