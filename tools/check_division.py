#!/usr/bin/env python3
"""Finds integer division or remainder in game code that can trap.

C++ `/` and `%` on a zero divisor kill the program with a signal (or are
undefined), where Java throws ArithmeticException. Game code therefore
divides through tovra::java::div_i32 / rem_i32 unless
the divisor is a compile-time constant. This check reads every C++ file
under the given folders and names each `/`, `%`, `/=` or `%=` whose divisor
is not plainly constant:

  - a number literal (integer or floating), optionally signed;
  - a parenthesised expression of literals, constant names and operators;
  - a constant name: kName, ALL_CAPS, a name declared `constexpr` in one
    of the files read, or a non-type template parameter;
  - sizeof(...).

A floating division (a floating literal in the divisor, or a divisor or
dividend cast to float/double) never traps and is not flagged. A line
that must keep a raw division says why with a trailing comment holding
`java-div-ok:` and a reason.

Usage: check_division.py DIR_OR_FILE...   (exit 1 and file:line per site)
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.h', '.hpp', '.cc', '.inc')
OPT_OUT = 'java-div-ok:'

_PUNCT = sorted([
    '>>=', '<<=', '<=>', '...', '->*', '::', '->', '++', '--', '<<', '>>', '<=', '>=',
    '==', '!=', '&&', '||', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '.*', '##',
], key=len, reverse=True)

_IDENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z]|[0-9A-Za-z_.])*")
_STR_PREFIX = re.compile(r'(?:u8|u|U|L)?R?(?=["\'])')


class Token:
    __slots__ = ('kind', 'text', 'line')

    def __init__(self, kind, text, line):
        self.kind = kind  # 'id', 'num', 'str', 'punct'
        self.text = text
        self.line = line

    def __repr__(self):
        return f'{self.kind}:{self.text}@{self.line}'


def tokenize(src):
    """Tokens of C++ source without comments; string and character literals
    become one 'str' token; #include lines are dropped."""
    toks = []
    i, n, line = 0, len(src), 1
    at_line_start = True
    while i < n:
        c = src[i]
        if c == '\n':
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in ' \t\r\f\v':
            i += 1
            continue
        if c == '\\' and i + 1 < n and src[i + 1] == '\n':
            i += 2
            line += 1
            continue
        if at_line_start and c == '#':
            m = re.match(r'#\s*include\b[^\n]*', src[i:])
            if m:
                i += m.end()
                continue
        at_line_start = False
        if src.startswith('//', i):
            j = src.find('\n', i)
            i = n if j < 0 else j
            continue
        if src.startswith('/*', i):
            j = src.find('*/', i + 2)
            j = n if j < 0 else j + 2
            line += src.count('\n', i, j)
            i = j
            continue
        m = _STR_PREFIX.match(src, i)
        if m and (m.end() > i or c in '"\''):
            j = m.end()
            prefix = src[i:j]
            quote = src[j]
            if prefix.endswith('R') and quote == '"':
                k = src.find('(', j)
                delim = src[j + 1:k]
                end = src.find(')' + delim + '"', k)
                end = n if end < 0 else end + len(delim) + 2
            else:
                k = j + 1
                while k < n and src[k] != quote and src[k] != '\n':
                    k += 2 if src[k] == '\\' else 1
                end = min(k + 1, n)
            toks.append(Token('str', src[i:end], line))
            line += src.count('\n', i, end)
            i = end
            continue
        m = _NUMBER.match(src, i)
        if m:
            toks.append(Token('num', m.group(), line))
            i = m.end()
            continue
        m = _IDENT.match(src, i)
        if m:
            toks.append(Token('id', m.group(), line))
            i = m.end()
            continue
        for p in _PUNCT:
            if src.startswith(p, i):
                toks.append(Token('punct', p, line))
                i += len(p)
                break
        else:
            toks.append(Token('punct', c, line))
            i += 1
    return toks


_FLOAT_TYPES = {'float', 'double'}
_CONST_NAME = re.compile(r'k[A-Z0-9]\w*|[A-Z][A-Z0-9_]*')
_CLOSE = {'(': ')', '[': ']', '{': '}'}
# Tokens after which `/` or `%` is binary (the end of an operand).
_VALUE_END = {')', ']', '}'}


def is_float_literal(text):
    if text.lower().startswith('0x'):
        return 'p' in text.lower()
    return '.' in text or 'e' in text.lower() or text.lower().endswith('f')


def constexpr_names(toks):
    """Names declared `constexpr <type> NAME` (or `static constexpr ...`)."""
    names = set()
    for i, t in enumerate(toks):
        if t.text != 'constexpr':
            continue
        j = i + 1
        depth = 0
        while j < len(toks):
            tt = toks[j].text
            if tt == '<':
                depth += 1
            elif tt == '>':
                depth -= 1
            elif depth == 0 and tt in ('=', '{', '(', ';', '['):
                break
            j += 1
        if j < len(toks) and toks[j].text in ('=', '{', '[') and toks[j - 1].kind == 'id':
            names.add(toks[j - 1].text)
    return names


def template_params(toks):
    """Non-type template parameters (template <int32_t N, typename T>): N.
    Taken per file only, since a parameter's name means nothing elsewhere."""
    names = set()
    for i, t in enumerate(toks):
        if t.text != 'template' or i + 1 >= len(toks) or toks[i + 1].text != '<':
            continue
        end = skip_angle(toks, i + 1)
        for j in range(i + 3, end):
            if (toks[j].text in (',', '>', '=') and toks[j - 1].kind == 'id'
                    and toks[j - 2].kind == 'id' and toks[j - 2].text not in ('typename', 'class')):
                names.add(toks[j - 1].text)
    return names


def skip_group(toks, i):
    """Index after the bracketed group opening at toks[i]."""
    open_, close = toks[i].text, _CLOSE[toks[i].text]
    depth = 0
    while i < len(toks):
        if toks[i].text == open_:
            depth += 1
        elif toks[i].text == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def skip_angle(toks, i):
    depth = 0
    while i < len(toks):
        if toks[i].text == '<':
            depth += 1
        elif toks[i].text == '>':
            depth -= 1
            if depth == 0:
                return i + 1
        elif toks[i].text == '>>':
            depth -= 2
            if depth <= 0:
                return i + 1
        i += 1
    return i


class Operand:
    """What a scan of one operand found."""

    def __init__(self):
        self.constant = True
        self.floating = False


def is_float_cast(toks, i):
    """toks[i] opens a cast to float/double: (double), static_cast<float>, double(...)."""
    t = toks[i].text
    if t == '(' and i + 2 < len(toks) and toks[i + 1].text in _FLOAT_TYPES and toks[i + 2].text == ')':
        return True
    if t == 'static_cast' and i + 2 < len(toks) and toks[i + 1].text == '<' and toks[i + 2].text in _FLOAT_TYPES:
        return True
    if t in _FLOAT_TYPES and i + 1 < len(toks) and toks[i + 1].text == '(':
        return True
    return False


def scan_group_tokens(toks, lo, hi, consts, op):
    """Judges the tokens toks[lo:hi] as one constant expression or not."""
    i = lo
    while i < hi:
        t = toks[i]
        if is_float_cast(toks, i):
            op.floating = True
        if t.kind == 'num':
            if is_float_literal(t.text):
                op.floating = True
        elif t.kind == 'id':
            if t.text == 'sizeof':
                if i + 1 < hi and toks[i + 1].text == '(':
                    i = skip_group(toks, i + 1)
                    continue
            elif t.text in _FLOAT_TYPES or t.text in ('static_cast', 'int32_t', 'int64_t', 'int'):
                pass
            elif i + 1 < hi and toks[i + 1].text in ('(', '[', '.', '->', '::'):
                op.constant = False
            elif not (_CONST_NAME.fullmatch(t.text) or t.text in consts):
                op.constant = False
        elif t.kind == 'str':
            op.constant = False
        i += 1


def divisor(toks, i, consts):
    """Scans the operand right of the operator at toks[i]."""
    op = Operand()
    j = i + 1
    while j < len(toks) and toks[j].text in ('-', '+', '~', '!'):
        j += 1
    if j >= len(toks):
        op.constant = False
        return op
    start = j
    t = toks[j]
    if t.text == '(':
        end = skip_group(toks, j)
        if is_float_cast(toks, j):
            op.floating = True
            return op
        scan_group_tokens(toks, j + 1, end - 1, consts, op)
        return op
    if t.text == 'static_cast':
        k = skip_angle(toks, j + 1)
        end = skip_group(toks, k) if k < len(toks) and toks[k].text == '(' else k
        scan_group_tokens(toks, start, end, consts, op)
        return op
    if t.kind == 'num':
        if is_float_literal(t.text):
            op.floating = True
        return op
    if t.kind == 'id':
        # A qualified name, then any postfix calls, subscripts and members.
        k = j
        while k + 2 < len(toks) and toks[k + 1].text == '::' and toks[k + 2].kind == 'id':
            k += 2
        name = toks[k].text
        if name == 'sizeof':
            return op
        if name in _FLOAT_TYPES and k + 1 < len(toks) and toks[k + 1].text == '(':
            op.floating = True
            return op
        if k + 1 < len(toks) and toks[k + 1].text in ('(', '[', '.', '->'):
            op.constant = False
            return op
        op.constant = bool(_CONST_NAME.fullmatch(name) or name in consts)
        return op
    op.constant = False
    return op


def dividend_is_float(toks, i):
    """The operand just left of the operator at toks[i] is a floating value
    that this scan can see: a floating literal or a parenthesised float cast."""
    j = i - 1
    if j < 0:
        return False
    t = toks[j]
    if t.kind == 'num':
        return is_float_literal(t.text)
    if t.text == ')':
        depth = 0
        k = j
        while k >= 0:
            if toks[k].text == ')':
                depth += 1
            elif toks[k].text == '(':
                depth -= 1
                if depth == 0:
                    break
            k -= 1
        if k < 0:
            return False
        if is_float_cast(toks, k):
            return True
        # static_cast<double>(x) or double(x) just before the group
        if k >= 1 and toks[k - 1].text in _FLOAT_TYPES:
            return True
        if k >= 1 and toks[k - 1].text == '>':
            m = k - 1
            while m >= 0 and toks[m].text != '<':
                m -= 1
            if m >= 1 and toks[m - 1].text == 'static_cast' and toks[m + 1].text in _FLOAT_TYPES:
                return True
        # The group itself holds a floating literal or cast: (a * 0.5)
        for m in range(k + 1, j):
            if toks[m].kind == 'num' and is_float_literal(toks[m].text):
                return True
            if is_float_cast(toks, m):
                return True
    return False


def is_binary(toks, i):
    if i == 0:
        return False
    prev = toks[i - 1]
    if prev.kind in ('id', 'num', 'str'):
        return prev.text not in ('return', 'case', 'operator')
    return prev.text in _VALUE_END


def check_source(src, consts=frozenset()):
    """(line, operator) of every raw non-constant division in src."""
    toks = tokenize(src)
    consts = set(consts) | constexpr_names(toks) | template_params(toks)
    lines = src.split('\n')
    found = []
    for i, t in enumerate(toks):
        if t.kind != 'punct' or t.text not in ('/', '%', '/=', '%='):
            continue
        if i > 0 and toks[i - 1].text == 'operator':
            continue
        if not is_binary(toks, i):
            continue
        op = divisor(toks, i, consts)
        if op.constant or op.floating or dividend_is_float(toks, i):
            continue
        if OPT_OUT in lines[t.line - 1]:
            continue
        found.append((t.line, t.text))
    return found


def source_files(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for root, dirs, files in os.walk(p):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, f)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    files = list(source_files(argv[1:]))
    if not files:
        print('check_division: no source files under ' + ' '.join(argv[1:]), file=sys.stderr)
        return 2
    texts = {}
    consts = set()
    for f in files:
        with open(f, encoding='utf-8', errors='replace') as fh:
            texts[f] = fh.read()
        consts |= constexpr_names(tokenize(texts[f]))
    bad = 0
    for f in files:
        for line, op in check_source(texts[f], consts):
            print(f'{f}:{line}: raw `{op}` with a divisor that is not constant; '
                  'use tovra::java::div_i32/rem_i32')
            bad += 1
    if bad:
        print(f'check_division: {bad} raw division(s) in {len(files)} files', file=sys.stderr)
        return 1
    print(f'check_division: {len(files)} files, no raw division')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
