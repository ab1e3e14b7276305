#!/usr/bin/env python3
"""An independent reader and writer of Orrindel backup files.

Written from the file layout and RFC 9180 alone (HPKE base mode, DHKEM(X25519, HKDF-SHA256),
HKDF-SHA256, ChaCha20-Poly1305), with the primitives of the cryptography package and nothing of
Orrindel's own code, so that the tests prove the format against a second implementation.

    independent_reader.py open BACKUP PASSWORD_FILE PLAINTEXT_OUT
    independent_reader.py seal KEY_RECORD_JSON PLAINTEXT BACKUP_OUT
    independent_reader.py vectors RFC9180_VECTORS_JSON   (checks this reader against them)

A failure prints one line to standard error and exits with status 1.
"""

import base64
import hashlib
import hmac
import json
import os
import struct
import sys
import unicodedata

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

MAGIC = b"ORRINDEL-BACKUP"
VERSION = 1
INFO = b"Orrindel backup v1"
HEADER_LENGTH = 105
MIN_ROUNDS, MAX_ROUNDS = 100_000, 10_000_000

KEM_ID, KDF_ID, AEAD_ID = 0x0020, 0x0001, 0x0003
KEM_SUITE = b"KEM" + struct.pack(">H", KEM_ID)
HPKE_SUITE = b"HPKE" + struct.pack(">HHH", KEM_ID, KDF_ID, AEAD_ID)
N_SECRET, N_K, N_N, N_H = 32, 32, 12, 32
MODE_BASE = 0


class Refused(Exception):
    pass


# RFC 5869
def hkdf_extract(salt, ikm):
    return hmac.new(salt or bytes(N_H), ikm, hashlib.sha256).digest()


def hkdf_expand(prk, info, length):
    out, block, counter = b"", b"", 1
    while len(out) < length:
        block = hmac.new(prk, block + info + bytes([counter]), hashlib.sha256).digest()
        out += block
        counter += 1
    return out[:length]


# RFC 9180, section 4
def labeled_extract(suite, salt, label, ikm):
    return hkdf_extract(salt, b"HPKE-v1" + suite + label + ikm)


def labeled_expand(suite, prk, label, info, length):
    return hkdf_expand(prk, struct.pack(">H", length) + b"HPKE-v1" + suite + label + info, length)


# RFC 9180, section 4.1: DHKEM(X25519, HKDF-SHA256)
def raw_public(key):
    return key.public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def extract_and_expand(dh, kem_context):
    eae_prk = labeled_extract(KEM_SUITE, b"", b"eae_prk", dh)
    return labeled_expand(KEM_SUITE, eae_prk, b"shared_secret", kem_context, N_SECRET)


def encap(recipient_public):
    ephemeral = X25519PrivateKey.generate()
    enc = raw_public(ephemeral.public_key())
    dh = ephemeral.exchange(X25519PublicKey.from_public_bytes(recipient_public))
    return extract_and_expand(dh, enc + recipient_public), enc


def decap(enc, recipient_private):
    dh = recipient_private.exchange(X25519PublicKey.from_public_bytes(enc))
    return extract_and_expand(dh, enc + raw_public(recipient_private.public_key()))


# RFC 9180, section 5.1, base mode: no pre-shared key.
def key_schedule(shared_secret, info):
    psk_id_hash = labeled_extract(HPKE_SUITE, b"", b"psk_id_hash", b"")
    info_hash = labeled_extract(HPKE_SUITE, b"", b"info_hash", info)
    context = bytes([MODE_BASE]) + psk_id_hash + info_hash
    secret = labeled_extract(HPKE_SUITE, shared_secret, b"secret", b"")
    key = labeled_expand(HPKE_SUITE, secret, b"key", context, N_K)
    base_nonce = labeled_expand(HPKE_SUITE, secret, b"base_nonce", context, N_N)
    return key, base_nonce


# The first message of a context: sequence number 0, so the nonce is the base nonce itself.
def seal_first(key, base_nonce, aad, plaintext):
    return ChaCha20Poly1305(key).encrypt(base_nonce, plaintext, aad)


def open_first(key, base_nonce, aad, ciphertext):
    return ChaCha20Poly1305(key).decrypt(base_nonce, ciphertext, aad)


def derive_private(password, salt, rounds):
    password_bytes = unicodedata.normalize("NFC", password).encode("utf-8")
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=rounds)
    return X25519PrivateKey.from_private_bytes(kdf.derive(password_bytes))


def parse(data):
    if len(data) < len(MAGIC) or data[: len(MAGIC)] != MAGIC:
        raise Refused("not a backup")
    if len(data) < HEADER_LENGTH + 8:
        raise Refused("truncated header")
    version, = struct.unpack_from(">H", data, 15)
    if version != VERSION:
        raise Refused("version %d" % version)
    fingerprint = data[17:49]
    salt_length, = struct.unpack_from(">H", data, 49)
    if salt_length != 16:
        raise Refused("salt length %d" % salt_length)
    salt = data[51:67]
    rounds, = struct.unpack_from(">I", data, 67)
    if not MIN_ROUNDS <= rounds <= MAX_ROUNDS:
        raise Refused("rounds %d" % rounds)
    enc_length, = struct.unpack_from(">H", data, 71)
    if enc_length != 32:
        raise Refused("encapsulated key length %d" % enc_length)
    enc = data[73:105]
    ciphertext_length, = struct.unpack_from(">Q", data, 105)
    ciphertext = data[113:]
    if ciphertext_length != len(ciphertext) or ciphertext_length < 16:
        raise Refused("ciphertext length")
    return data[:HEADER_LENGTH], fingerprint, salt, rounds, enc, ciphertext


def open_backup(data, password):
    header, fingerprint, salt, rounds, enc, ciphertext = parse(data)
    private = derive_private(password, salt, rounds)
    if hashlib.sha256(raw_public(private.public_key())).digest() != fingerprint:
        raise Refused("wrong password")
    key, base_nonce = key_schedule(decap(enc, private), INFO)
    return open_first(key, base_nonce, header, ciphertext)


def seal_backup(record, plaintext):
    public = base64.b64decode(record["publicKey"], validate=True)
    fingerprint = base64.b64decode(record["fingerprint"], validate=True)
    salt = base64.b64decode(record["salt"], validate=True)
    rounds = record["rounds"]
    if len(public) != 32 or hashlib.sha256(public).digest() != fingerprint or len(salt) != 16:
        raise Refused("key record")
    shared_secret, enc = encap(public)
    header = (MAGIC + struct.pack(">H", VERSION) + fingerprint + struct.pack(">H", 16) + salt +
              struct.pack(">I", rounds) + struct.pack(">H", 32) + enc)
    assert len(header) == HEADER_LENGTH
    key, base_nonce = key_schedule(shared_secret, INFO)
    ciphertext = seal_first(key, base_nonce, header, plaintext)
    return header + struct.pack(">Q", len(ciphertext)) + ciphertext


def check_vectors(vectors):
    checked = 0
    for v in vectors:
        if (v["mode"], v["kem_id"], v["kdf_id"], v["aead_id"]) != (MODE_BASE, KEM_ID, KDF_ID,
                                                                   AEAD_ID):
            continue
        h = bytes.fromhex
        private = X25519PrivateKey.from_private_bytes(h(v["skRm"]))
        shared_secret = decap(h(v["enc"]), private)
        key, base_nonce = key_schedule(shared_secret, h(v["info"]))
        first = v["encryptions"][0]
        if (shared_secret, key, base_nonce) != (h(v["shared_secret"]), h(v["key"]),
                                                h(v["base_nonce"])):
            raise Refused("key schedule differs from the vector")
        if open_first(key, base_nonce, h(first["aad"]), h(first["ct"])) != h(first["pt"]):
            raise Refused("first message differs from the vector")
        if seal_first(key, base_nonce, h(first["aad"]), h(first["pt"])) != h(first["ct"]):
            raise Refused("sealed first message differs from the vector")
        checked += 1
    if checked == 0:
        raise Refused("no vector of this ciphersuite")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o600)


def main(argv):
    if len(argv) == 5 and argv[1] == "open":
        password = read(argv[3]).decode("utf-8")
        write(argv[4], open_backup(read(argv[2]), password))
    elif len(argv) == 5 and argv[1] == "seal":
        write(argv[4], seal_backup(json.loads(read(argv[2])), read(argv[3])))
    elif len(argv) == 3 and argv[1] == "vectors":
        check_vectors(json.loads(read(argv[2])))
    else:
        raise Refused("usage: open BACKUP PASSWORD_FILE OUT | seal RECORD PLAINTEXT OUT")


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Exception as error:  # every refusal is one line and status 1
        print("independent reader: %s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(1)
