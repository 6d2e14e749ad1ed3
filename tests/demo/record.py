#!/usr/bin/env python3
"""Re-records a play-through of the demo after the story changed.

    tests/demo/record.py build/tavrin build/game tests/demo/NAME.input

The input file carries its own recipe in comment lines, which the engine and the test skip:
    # plan OPTION,OPTION,...        the choices to take in order: a piece of the option's text,
                                    or for a click map one of its places (池, 温室, アーチ)
    # shot STEM choice K DELAY      a screenshot and state dump DELAY ms after the K-th choice
                                    (from 0; "last" for the one the play-through ends at)
                                    appeared; the pointer is on the option from 300 ms
    # shot STEM page WORDS          ... at the first moment the text page holds WORDS
    # shot STEM when POINTER VALUE DELAY   ... DELAY ms after the first state dump (one every
                                    100 ms) whose JSON POINTER holds VALUE (JSON): for the
                                    screens that hold the script, such as
                                    /modes/ScreenMode 3 (the ending roll) or /script/current
                                    "lantern" (a called script)
    # name [FIELD=VALUE ...]        answer the name entry that opens as chapter 1 begins
                                    (Edit1=佐藤 Edit2=花子; no fields: keep the default names)
    # then +MS EVENT ARGS...        an input event written by hand, MS after the moment the
                                    play-through ends at (the choice after the plan, such as
                                    the title after an ending); the reader's clicks stop
                                    1 s after that moment, the events of these lines go on
The reader skips the opening movie with a click at 3.4 s, clicks every 1.5 s at the top of
the screen from 2 s later (a click finishes a page being typed, the next one turns it), and
takes each choice by moving onto it, then clicking. Each run of the
headless engine finds the next choice; the timeline before it stays as it was. The script
rewrites the file's events and "# until", keeps every other comment line, and leaves the
goldens alone: renew them with TAVRIN_UPDATE_GOLDENS=1 and look at them.
"""
import json, os, shutil, subprocess, sys, tempfile

PROBE = 100          # ms between state dumps
PERIOD = 1500        # ms between the reader's clicks
# The click that ends the opening movie, and how far it moves the rest of the game. The game
# takes its first step 100 ms after the start, and its first step after the movie right at the
# click; 3300 ms is a whole number of the engine's rounds (30 ms), timer ticks (55 ms),
# click-mark cycles (30 ticks) and state dumps (100 ms). So the game after the movie runs
# exactly as a game that began 3.3 s later: the timelines and screens of the story do not
# depend on the movie.
MOVIE_SKIP = 3400
MOVIE_SHIFT = 3300
FIRST_CLICK = MOVIE_SHIFT + 2000
NEUTRAL = (400, 60)  # outside every choice box, map place and window button
PLACES = {'池': (180, 470), '温室': (660, 280), 'アーチ': (400, 245)}
# The name entry opens this long after the title's "はじめから" is clicked.
NAME_AFTER = 451
CHUNK = 120000
LIMIT = 1800000


def timeline(choices, until, name=None):
    events = [(MOVIE_SKIP, f'click {NEUTRAL[0]} {NEUTRAL[1]}')]
    if name is not None and choices:
        events.append((choices[0][0] + 700 + NAME_AFTER, ' '.join(['dialog TForm2'] + name + ['ok'])))
    for appear, x, y in choices:
        events += [(appear + 300, f'move {x} {y}'), (appear + 700, f'click {x} {y}')]
    t = FIRST_CLICK
    while t <= until:
        if not any(a <= t <= a + 900 for a, _, _ in choices):
            events.append((t, f'click {NEUTRAL[0]} {NEUTRAL[1]}'))
        t += PERIOD
    return sorted(events, key=lambda e: e[0])


def run(tavrin, game, work, events, until, probes_from):
    for f in os.listdir(work):
        p = os.path.join(work, f)
        shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
    lines = [f'@{t} {e}' for t, e in events]
    lines += [f'@{t} state p{t}.json' for t in range(probes_from, until + 1, PROBE)]
    lines.sort(key=lambda l: int(l.split()[0][1:]))
    with open(os.path.join(work, 'in.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    subprocess.run([tavrin, '--headless', '--game', game, '--config', 'config', '--save-dir',
                    'save', '--input', 'in.txt', '--until', str(until + 1)], cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def probe(work, t):
    p = os.path.join(work, f'p{t}.json')
    return json.load(open(p, encoding='utf-8')) if os.path.exists(p) else None


def spot(state, want):
    if state['modes']['ChoiceMode'] == 4:
        return PLACES[want]
    options = state['choice']['options']
    index = next(i for i, o in enumerate(options) if want in o)
    return 400, 190 - 25 * len(options) + 50 * index + 24


def lookup(state, pointer):
    for key in pointer.split('/')[1:]:
        if isinstance(state, list):
            key = int(key)
            state = state[key] if key < len(state) else None
        else:
            state = state.get(key) if isinstance(state, dict) else None
    return state


def record(tavrin, game, work, plan, name):
    choices, scan = [], 0
    while scan < LIMIT:
        until = scan + CHUNK
        run(tavrin, game, work, timeline(choices, until, name), until, scan)
        for t in range(scan, until + 1, PROBE):
            s = probe(work, t)
            if s is None:
                return choices, t
            m = s['modes']
            if m['ChoiceMode'] in (1, 2, 4) and not m['ModalBusy']:
                if not plan:
                    return choices, t
                x, y = spot(s, plan.pop(0))
                choices.append((t, x, y))
                scan = t + 1000
                break
        else:
            scan = until + PROBE
    sys.exit('the play-through did not end')


def main():
    tavrin, game, input_file = (os.path.abspath(a) for a in sys.argv[1:4])
    header = [l for l in open(input_file, encoding='utf-8').read().splitlines()
              if l.startswith('#') and not l.startswith('# until')]
    plan, shots, name, then = [], [], None, []
    for l in header:
        w = l.split()
        if w[1:2] == ['name']:
            name = w[2:]
        elif w[1:2] == ['plan']:
            plan = l.split(None, 2)[2].split(',')
        elif w[1:2] == ['shot']:
            shots.append(w[2:])
        elif w[1:2] == ['then']:
            then.append((int(w[2]), ' '.join(w[3:])))
    with tempfile.TemporaryDirectory() as work:
        choices, end = record(tavrin, game, work, list(plan), name)
        until = end + 1000
        events = timeline(choices, until, name)
        found = {}
        for stem, kind, *rest in shots:
            if kind == 'choice':
                # "last": the choice the play-through ends at, after the plan is used up.
                appear = end if rest[0] == 'last' else choices[int(rest[0])][0]
                found[stem] = appear + int(rest[1])
        pages = [(s[0], ' '.join(s[2:])) for s in shots if s[1] == 'page']
        whens = [(s[0], s[2], json.loads(s[3]), int(s[4])) for s in shots if s[1] == 'when']
        if pages or whens:
            run(tavrin, game, work, events, until, 0)
            for t in range(0, until + 1, PROBE):
                s = probe(work, t)
                if s is None:
                    break
                text = ''.join(s['text_page']['rows']).replace(' ', '')
                for stem, words in pages:
                    if stem not in found and not s['modes']['ModalBusy'] and words in text:
                        found[stem] = t
                for stem, pointer, value, delay in whens:
                    if stem not in found and lookup(s, pointer) == value:
                        found[stem] = t + delay
    missing = [s[0] for s in shots if s[0] not in found]
    if missing:
        sys.exit(f'no moment found for {missing}')
    for stem, t in found.items():
        events += [(t, f'screenshot {stem}.png'), (t, f'state {stem}.json')]
    events += [(end + dt, e) for dt, e in then]
    until = max([until] + [end + dt + 500 for dt, _ in then])
    # At the same moment, look before acting.
    events.sort(key=lambda e: (e[0], 0 if e[1].split()[0] in ('screenshot', 'state') else 1))
    out = header[:]
    # "# until" goes before the checks, or after the recipe when there are none.
    checks = [i for i, l in enumerate(out) if l.startswith(('# expect', '# same'))]
    out.insert(checks[0] if checks else len(out), f'# until {until}')
    out += [f'@{t} {e}' for t, e in events]
    with open(input_file, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')
    print(f'{input_file}: {len(events)} events, until {until}')


if __name__ == '__main__':
    main()
