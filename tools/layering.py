#!/usr/bin/env python3
"""Checks that includes respect the project's layering.

  tools/layering.py ROOT          check the tree at ROOT (exit 1 on any violation)
  tools/layering.py --self-test   prove the checker catches each kind of violation

Rules:
  * no cycle among headers;
  * an engine module includes only itself and the modules below it (MODULE_DEPS);
    core/Context.cpp is the composition root that wires every service into the frame
    loop, so it alone may include any engine module;
  * engine code never includes game logic, the front-end or the simulator;
  * code outside a module never includes that module's internal/ headers;
  * game logic never includes the front-end or the simulator;
  * no header outside the engine's content module pulls in the full json header.
"""
import os, re, sys, tempfile

MODULE_DEPS = {
    'base': set(),
    'core': {'base'},
    'schedule': {'base', 'core'},
    'physics': {'base', 'core'},
    'navigation': {'base', 'core'},
    'input': {'base', 'core'},
    'view': {'base', 'core', 'input', 'schedule'},
    'ui': {'base', 'core', 'input', 'view', 'schedule'},
    'stores': {'base', 'core'},
    'content': {'base', 'core'},
    'services': {'base', 'core'},
}
COMPOSITION_ROOT = 'platform/core/Context.cpp'
FRONT = {'app', 'sim', 'main.cpp'}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def sources(src):
    for dirpath, _, names in os.walk(src):
        for n in names:
            if n.endswith(('.h', '.hpp', '.cpp')):
                full = os.path.join(dirpath, n)
                yield os.path.relpath(full, src).replace(os.sep, '/'), full


def top(rel):
    return rel.split('/')[0]


def module(rel):
    parts = rel.split('/')
    return parts[1] if parts[0] == 'platform' and len(parts) > 2 else None


def check(src):
    errors = []
    files = dict(sources(src))
    graph = {}
    for rel, full in files.items():
        with open(full, encoding='utf-8', errors='replace') as f:
            text = f.read()
        incs = [i for i in INCLUDE.findall(text) if i in files]
        if rel.endswith(('.h', '.hpp')):
            graph[rel] = [i for i in incs if i.endswith(('.h', '.hpp'))]
            if 'nlohmann/json.hpp' in text and module(rel) != 'content' and top(rel) not in FRONT:
                errors.append(f'{rel}: a header includes nlohmann/json.hpp (use json_fwd.hpp)')
        mine = module(rel)
        for inc in incs:
            where = f'{rel}: includes {inc}'
            theirs = module(inc)
            if top(rel) == 'platform':
                if top(inc) != 'platform':
                    errors.append(f'{where}: engine code includes code above the engine')
                elif theirs and mine and theirs != mine and theirs not in MODULE_DEPS.get(mine, set()) \
                        and rel != COMPOSITION_ROOT:
                    errors.append(f'{where}: module {mine} may not depend on module {theirs}')
            elif top(rel) not in FRONT and top(inc) in FRONT:
                errors.append(f'{where}: game logic includes the front-end or the simulator')
            if '/internal/' in inc and theirs != mine:
                errors.append(f"{where}: {theirs}'s internal headers are private to it")
    # Header cycles, by depth-first search with colours.
    state = {}
    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                cyc = stack[stack.index(nxt):] + [nxt]
                errors.append('header cycle: ' + ' -> '.join(cyc))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2
    sys.setrecursionlimit(10000)
    for h in sorted(graph):
        if h not in state:
            visit(h, [])
    return errors


def self_test():
    cases = [
        ('cycle', {'game/A.h': '#include "game/B.h"', 'game/B.h': '#include "game/A.h"'}, 'header cycle'),
        ('engine up', {'platform/core/X.cpp': '#include "game/G.h"', 'game/G.h': ''}, 'above the engine'),
        ('module down', {'platform/base/X.cpp': '#include "platform/core/C.h"', 'platform/core/C.h': ''},
         'may not depend'),
        ('internal', {'game/G.cpp': '#include "platform/stores/internal/Db.h"', 'platform/stores/internal/Db.h': ''},
         'private'),
        ('logic to sim', {'game/G.cpp': '#include "sim/S.h"', 'sim/S.h': ''}, 'front-end or the simulator'),
        ('json header', {'game/G.h': '#include <nlohmann/json.hpp>'}, 'json.hpp'),
    ]
    ok = True
    for name, tree, expect in cases:
        with tempfile.TemporaryDirectory() as d:
            for rel, text in tree.items():
                os.makedirs(os.path.dirname(os.path.join(d, rel)), exist_ok=True)
                with open(os.path.join(d, rel), 'w') as f:
                    f.write(text + '\n')
            found = check(d)
            if not any(expect in e for e in found):
                print(f'self-test {name}: expected a violation containing "{expect}", got {found}')
                ok = False
    with tempfile.TemporaryDirectory() as d:  # a clean tree passes
        os.makedirs(os.path.join(d, 'platform/core'))
        with open(os.path.join(d, 'platform/core/C.h'), 'w') as f:
            f.write('#include "platform/base/B.h"\n')
        if check(d):
            print('self-test clean: a clean tree reported', check(d))
            ok = False
    print('layering self-test: ' + ('ok' if ok else 'FAILED'))
    return 0 if ok else 1


if __name__ == '__main__':
    if sys.argv[1:] == ['--self-test']:
        sys.exit(self_test())
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    errs = check(os.path.join(root, 'src'))
    for e in errs:
        print(e)
    print(f'layering: {len(errs)} violation(s)')
    sys.exit(1 if errs else 0)
