#!/usr/bin/env python3
"""Compares two builds of dotmenu-check byte for byte: the reports, --tree,
--dot and --pages, and the exit status, on the examples, fuzz/documents, the
seed corpora and generated documents of every shape and random ones.

  bench/compare_check.py OLD_CHECK NEW_CHECK MAKE_DOCUMENT [RANDOM_COUNT]

OLD_CHECK and NEW_CHECK are the two programs; MAKE_DOCUMENT is
build/bench/make_document, which writes the generated documents. Prints the
counts compared and each document on which the two differ; exits 1 if any.
"""
import os
import subprocess
import sys
import tempfile

MODES = [[], ["--tree"], ["--dot"], ["--pages"]]
SHAPES = ["menu", "no-up", "no-choice", "chain", "shared", "hub", "missing-up", "dots", "reports", "wide",
          "long", "headers", "blocks"]
SIZES = [100, 1000, 8000, 32000, 63999]
BATCH = 100


def run(program, mode, files):
    p = subprocess.run([program] + mode + ["--"] + files, capture_output=True)
    return p.returncode, p.stdout, p.stderr


def repository_documents(root):
    docs = []
    for folder in ["examples", "fuzz/documents", "fuzz/corpus/check", "fuzz/corpus/browser", "tests/site/documents"]:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            docs.append(os.path.join(root, folder, name))
    return docs


def generated_documents(make_document, where, random_count):
    docs = []
    for shape in SHAPES:
        for size in SIZES:
            path = os.path.join(where, f"{shape}-{size}.txt")
            subprocess.run([make_document, path, str(size), shape], check=True)
            docs.append(path)
    for seed in range(random_count):
        path = os.path.join(where, f"random-{seed}.txt")
        size = 50 + (seed * 7919) % 6000
        subprocess.run([make_document, path, str(size), f"random:{seed}"], check=True)
        docs.append(path)
    return docs


def compare(old, new, docs):
    differ = 0
    for i in range(0, len(docs), BATCH):
        batch = docs[i:i + BATCH]
        for mode in MODES:
            if run(old, mode, batch) == run(new, mode, batch):
                continue
            for doc in batch:
                if run(old, mode, [doc]) != run(new, mode, [doc]):
                    differ += 1
                    print("differs:", " ".join(mode), doc)
    return differ


def main():
    old, new, make_document = sys.argv[1:4]
    random_count = int(sys.argv[4]) if len(sys.argv) > 4 else 3000
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as where:
        docs = repository_documents(root) + generated_documents(make_document, where, random_count)
        differ = compare(old, new, docs)
    print(f"{len(docs)} documents, {len(docs) * len(MODES)} runs of each program: {differ} differ")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
