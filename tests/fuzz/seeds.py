#!/usr/bin/env python3
# Seed corpus and dictionary for one fuzz target, from the club in content/:
#   seeds.py TARGET CONTENT_DIR CORPUS_DIR DICT_FILE
# Seeds are the club's own files (small ones whole, larger ones as they are; libFuzzer
# cuts them to -max_len). The dictionary holds every key the club's JSON uses, so the
# fuzzer writes real field names instead of guessing them byte by byte.
import hashlib, json, os, sys

target, content, corpus, dict_path = sys.argv[1:5]
here = os.path.dirname(os.path.abspath(__file__))
SEP = "\n#----\n"

def files(sub=""):
    for root, _, names in os.walk(os.path.join(content, sub)):
        for n in sorted(names):
            if n.endswith(".json"):
                yield os.path.join(root, n)

def read(p):
    with open(p, encoding="utf-8") as f:
        return f.read()

def seed(text):
    data = text.encode("utf-8")
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)

keys = set()
def collect(x):
    if isinstance(x, dict):
        for k, v in x.items():
            keys.add(k)
            collect(v)
    elif isinstance(x, list):
        for v in x:
            collect(v)

for p in files():
    try:
        collect(json.loads(read(p)))
    except ValueError:
        pass

settings = os.path.join(content, "settings.json")
if target == "content":
    # One file: every template as the scene's only object; a small folder: a scene that
    # places a template, with an asset and the settings.
    for p in files("templates"):
        seed(json.dumps({"objects": [json.loads(read(p))]}))
    small = {"objects": [{"name": "Pad", "template": "Fuzz", "overrides": {".": {"active": True}}}]}
    for p in list(files("templates"))[:8]:
        for a in list(files("assets"))[:2]:
            seed(json.dumps(small) + SEP + read(p) + SEP + read(a) + SEP + (read(settings) if os.path.exists(settings) else "{}"))
elif target == "stages":
    seed(read(os.path.join(content, "StagesInfo.json")))
elif target == "settings":
    seed(read(settings))
elif target == "save":
    # A value as the save table holds it, behind the byte that picks the field: lists,
    # records and vectors in the stored form, and every list the club's content writes.
    values = ["[]", "[1.5,0.0,2.0]", '[{"collectableType":0,"needed":12}]', '{"keyData":[0,1],"valueData":[3,5]}', "[0,1,2]"]
    def lists(x):
        if isinstance(x, dict):
            for v in x.values():
                yield from lists(v)
        elif isinstance(x, list):
            if x and not any(isinstance(v, str) for v in x):
                yield json.dumps(x)
            for v in x:
                yield from lists(v)
    for p in files():
        try:
            values.extend(list(lists(json.loads(read(p))))[:20])
        except ValueError:
            pass
    for i, v in enumerate(values[:200]):
        with open(os.path.join(corpus, "v%03d" % i), "wb") as f:
            f.write(bytes([i % 256]) + v.encode())

with open(dict_path, "w", encoding="utf-8") as out:
    fixed = os.path.join(here, target + ".dict")
    if os.path.exists(fixed):
        out.write(read(fixed))
    for k in sorted(keys):
        if k and all(32 <= ord(c) < 127 and c not in '"\\' for c in k):
            out.write('"\\"%s\\""\n' % k)
