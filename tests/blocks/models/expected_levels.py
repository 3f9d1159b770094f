#!/usr/bin/env python3
"""Expected levels of the model tests, computed from the definitions of the
discrete sets, the inference methods and the levels block (not from a run).

Every set lies on 301 points over [0, 1]; user terms are triangles sampled at
x_j = j / 300; a crisp input reads a sampled set by linear interpolation
between its two neighbouring grid points."""
import math

N = 301


def triang(a, k, b, x):
    if x < k:
        if x < a:
            return 0.0
        return 1.0 if k == a else (x - a) / (k - a)
    if x > b:
        return 0.0
    return 1.0 if k == b else (b - x) / (b - k)


def sample(term):
    return [triang(*term, j / (N - 1)) for j in range(N)]


def membership(values, x):
    pos = x * (N - 1)
    i = math.floor(pos)
    if i + 1 == N:
        return values[i]
    f = pos - i
    return values[i] * (1 - f) + values[i + 1] * f


def zad_crisp(rules, x):  # disjunctive form with the minimum
    out = []
    for j in range(N):
        f = 0.0
        for ant, con in rules:
            g = con[j]
            a = membership(ant, x)
            if g == 0 or a == 0:
                continue
            f = max(f, min(a, g))
        out.append(f)
    return out


def log_crisp(rules, x):  # conjunctive form with the Lukasiewicz implication
    out = []
    for j in range(N):
        u = 1.0
        for ant, con in rules:
            n = con[j]
            if n == 1:
                continue
            a = membership(ant, x)
            if a == 0:
                continue
            p = min(1.0, 1 - a + n)
            if p == 0:
                u = 0.0
                break
            u = min(u, p)
        out.append(u)
    return out


def log_fuz(rules, inp):  # logical composition over the input set
    out = [0.0] * N
    for t in range(N):
        m = inp[t]
        if m == 0:
            continue
        acc = [1.0] * N
        for ant, con in rules:
            d = ant[t]
            for j in range(N):
                if acc[j] != 0 and con[j] != 1:
                    acc[j] = min(acc[j], min(1.0, 1 - d + con[j]))
        for j in range(N):
            if out[j] != 1:
                out[j] = max(out[j], max(0.0, m + acc[j] - 1))
    return out


def zad_fuz(rules, inp):  # sup-min composition over the input set
    out = [0.0] * N
    for t in range(N):
        acc = [0.0] * N
        for ant, con in rules:
            d = ant[t]
            for j in range(N):
                acc[j] = max(acc[j], min(d, con[j]))
        for j in range(N):
            out[j] = max(out[j], min(inp[t], acc[j]))
    return out


def levels(terms, result):
    return [max(min(s, r) for s, r in zip(sample(t), result)) for t in terms]


cool, warm = (0, 0, 1), (0, 1, 1)
weak, half, strong = (0, 0, 0.5), (0, 0.5, 1), (0.5, 1, 1)
ramp = [(sample(cool), sample(weak)), (sample(warm), sample(strong))]
mid = half
open_, shut, ajar = strong, weak, half
chain = [(sample(mid), sample(open_)), (sample(strong), sample(shut))]

for x in (0.3, 0.55, 1.0):
    print("ramp, method 3, x =", x, levels((weak, half, strong), zad_crisp(ramp, x)))
for x in (0.3, 0.55, 1.0):
    print("ramp, method 2, x =", x, levels((weak, half, strong), log_crisp(ramp, x)))
for x in (0.3, 0.9):
    first = zad_crisp(ramp, x)
    print("chain, 3 then 2, x =", x, levels((open_, shut, ajar), log_fuz(chain, first)))
    print("chain, 3 then 3, x =", x, levels((open_, shut, ajar), zad_fuz(chain, first)))

# examples/models/chained.json: tank_inflow.rb (method 3) feeding tank_valve.rb
# (method 2, so the logical composition).
empty, full = (0, 0, 1), (0, 1, 1)
trickle, steady, flood = (0, 0, 0.5), (0, 0.5, 1), (0.5, 1, 1)
shut, ajar, open_valve = (0, 0, 0.5), (0, 0.5, 1), (0.5, 1, 1)
inflow_rules = [(sample(empty), sample(flood)), (sample(full), sample(trickle))]
valve_rules = [(sample(steady), sample(ajar)), (sample(flood), sample(open_valve))]
for level in (0.9, 0.6, 0.2, 0.5):
    inflow = zad_crisp(inflow_rules, level)
    print("chained example, level =", level, levels((trickle, steady, flood), inflow),
          levels((shut, ajar, open_valve), log_fuz(valve_rules, inflow)))

# Contexts that take the interval of their signal (the output variable block
# fits every rule-base context to it). An expression of a "new" context is a
# hedge function of a horizon; the default hedge has the parameters below.
# Fitting keeps each typical value at its relative place, so a degree depends
# only on the relative place of the point in its part of the interval.
A, B, C = 0.45, 0.68, 0.851


def hedge(y):
    if y >= C:
        return 1.0
    if y < A:
        return 0.0
    if y < B:
        return (y - A) ** 2 / ((B - A) * (C - A))
    return 1 - (C - y) ** 2 / ((C - B) * (C - A))


def big(r, typical=0.4):  # r: relative place in the part, 0 at its inner end
    return hedge((r - typical) / (1 - typical) if r > typical else 0.0)


def small(r, typical=0.4):
    return hedge((typical - r) / typical if r < typical else 0.0)


def two_rules(d_weak, d_strong):  # "... | weak" and "... | strong", method 3
    return [max(min(d_weak, w), min(d_strong, s))
            for w, s in zip(sample(weak), sample(strong))]


# signed_wide.rb (<-5,5>) and signed_unit.rb (<-1,1>): "-bi" | "weak",
# "bi" | "strong"; x is given as its relative place x / high.
for r in (-1.0, -0.8, 0.7, 1.0):
    d_neg, d_pos = (big(-r), 0.0) if r < 0 else (0.0, big(r))
    print("two-sided antecedent, x / high =", r,
          levels((weak, half, strong), two_rules(d_neg, d_pos)))

# narrow.rb (<0,10>, typical 4): "sm" | "weak", "bi" | "strong", under an
# input interval; r is the relative place of x in it.
for r in (0.1, 0.75):
    print("one-sided antecedent, relative place", r,
          levels((weak, half, strong), two_rules(small(r), big(r))))

# signed_output.rb: a two-sided output <-1,1> of 101 points on each side
# (201 in all): "sm" | "-bi", "bi" | "bi" with x = 0 or 1 gives the set of
# -bi or bi alone. The levels block samples neg (-1,-1,0), zero (-1,0,1) and
# pos (0,1,1) at 201 even points, which meet the set index by index.
right = [big(j / 100) for j in range(101)]
minus_bi = right[::-1] + [0.0] * 100
plus_bi = [0.0] * 100 + right


grid = [-1 + i / 100 for i in range(201)]
for name, result in (("-bi", minus_bi), ("bi", plus_bi)):
    print("two-sided output,", name,
          [max(min(triang(*t, x), v) for x, v in zip(grid, result))
           for t in ((-1, -1, 0), (-1, 0, 1), (0, 1, 1))])
