#!/usr/bin/env python3
"""Writes the keyword and built-in lists of the editor support files from
`zal --list-builtins`, so that highlighting follows the registry.

    scripts/editor_lists.py build/zal           rewrite the files
    scripts/editor_lists.py --check build/zal   exit 1 when a file is not what
                                                the registry gives (a test)

The registry lists keywords, operators, built-ins and internal entries
alike; the small tables below say which registry names are statement
keywords and operator words (each must be in the registry), and which words
the compiler reads that have no registry entry. Every other registry name
made of letters, digits and '_' that does not start with "__" is a built-in.
"""
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
VIM_SYNTAX = ROOT / "editors/vim/syntax/zal.vim"
TM_GRAMMAR = ROOT / "editors/vscode/syntaxes/zal.tmLanguage.json"

# Registry entries that are statement and declaration keywords.
REGISTRY_KEYWORDS = """IF ELSE REPEAT UNTIL WHILE FOREACH FOREACHREV FOR END CASE RETURN BREAK
CONTINUE TRY EXCEPT FINALLY LOCAL GLOBAL NGLOBAL PROTECT UNPROTECT STATIC PUBLIC PRIVATE""".split()
# Registry entries that are operators written as words.
REGISTRY_OPERATOR_WORDS = "AND OR XOR DIV MOD ASL ASR SHL SHR".split()
# Words the compiler reads that have no registry entry.
COMPILER_KEYWORDS = "PROC NPROC FUNC NFUNC FORWARD OVERRIDE FORCELINK FORCEGLOBAL DEFAULT".split()
COMPILER_OPERATOR_WORDS = ["NOT"]
DIRECTIVES = """#CLASS #CODE #DEBUGFILE #DEBUGOFF #DEBUGON #DECLARE #DECLAREAPI #DEFINE #ELSE
#ELSEIF #ENDCLASS #ENDIF #ENDNAMESPACE #EXPLICIT #GLOBALS #ICON #IFDEF #IFNDEF #IMPORT #INCLUDE
#INHERITED #LIBRARY #LINK #LOCALS #NAMESPACE #NOWARNING #NOZAC #OBJECT #RANGECHECK #UNDEF""".split()

BEGIN = '" BEGIN LISTS: written by scripts/editor_lists.py from zal --list-builtins'
END = '" END LISTS'


def registry_names(zal):
    out = subprocess.run([zal, "--list-builtins"], check=True, capture_output=True, text=True).stdout
    return [line.split()[1] for line in out.splitlines() if len(line.split()) == 3]


def classify(names):
    present = set(names)
    missing = [w for w in REGISTRY_KEYWORDS + REGISTRY_OPERATOR_WORDS if w not in present]
    if missing:
        sys.exit("not in the registry: " + " ".join(missing))
    special = set(REGISTRY_KEYWORDS + REGISTRY_OPERATOR_WORDS + COMPILER_KEYWORDS + COMPILER_OPERATOR_WORDS)
    builtins = sorted({n.lower() for n in names
                       if re.fullmatch(r"[A-Z_][A-Z0-9_]*", n) and not n.startswith("__") and n not in special})
    return {
        "keywords": sorted(REGISTRY_KEYWORDS + COMPILER_KEYWORDS),
        "operators": sorted(REGISTRY_OPERATOR_WORDS + COMPILER_OPERATOR_WORDS),
        "directives": sorted(DIRECTIVES),
        "builtins": builtins,
    }


def vim_lines(group, words, per_line=8):
    return [f"syn keyword {group} " + " ".join(words[i:i + per_line]) for i in range(0, len(words), per_line)]


def vim_syntax(lists, current):
    block = [BEGIN]
    block += vim_lines("zalKeyword", lists["keywords"])
    block += vim_lines("zalOperatorWord", lists["operators"])
    block += vim_lines("zalDirective", lists["directives"])
    block += vim_lines("zalBuiltin", lists["builtins"])
    block.append(END)
    lines = current.splitlines()
    start, stop = lines.index(BEGIN), lines.index(END)
    return "\n".join(lines[:start] + block + lines[stop + 1:]) + "\n"


def alternation(words):
    return "|".join(re.escape(w) for w in words)


def tm_grammar(lists):
    directives = alternation(w[1:] for w in lists["directives"])
    grammar = {
        "$comment": "Written by scripts/editor_lists.py from zal --list-builtins; do not edit by hand.",
        "name": "ZAL",
        "scopeName": "source.zal",
        "fileTypes": ["zal"],
        "patterns": [{"include": "#" + k} for k in
                     ("comments", "strings", "directives", "variables", "keywords", "operator-words",
                      "builtins", "numbers", "operators")],
        "repository": {
            "comments": {"patterns": [
                {"name": "comment.line.double-slash.zal", "match": "//.*$"},
                {"name": "comment.block.zal", "begin": "/\\*", "end": "\\*/"},
            ]},
            "strings": {"patterns": [
                {"name": "string.quoted.double.zal", "begin": "\"", "end": "\"",
                 "patterns": [{"name": "constant.character.escape.zal", "match": "\\\\."}]},
                {"name": "string.quoted.single.zal", "match": "'(?:\\\\.|[^'\\\\])'"},
            ]},
            "directives": {"patterns": [
                {"name": "keyword.control.directive.zal", "match": f"(?i)(?<![\\w$%#])#(?:{directives})\\b"},
            ]},
            "variables": {"patterns": [
                {"name": "variable.other.zal", "match": "(?i)(?<![\\w$%])&?[a-z_][\\w.]*[$%]"},
            ]},
            "keywords": {"patterns": [
                {"name": "keyword.control.zal",
                 "match": f"(?i)(?<![\\w$%#])(?:{alternation(lists['keywords'])})\\b(?![$%])"},
            ]},
            "operator-words": {"patterns": [
                {"name": "keyword.operator.word.zal",
                 "match": f"(?i)(?<![\\w$%#])(?:{alternation(lists['operators'])})\\b(?![$%])"},
            ]},
            "builtins": {"patterns": [
                {"name": "support.function.builtin.zal",
                 "match": f"(?i)(?<![\\w$%#.])(?:{alternation(lists['builtins'])})\\b(?![$%.])"},
            ]},
            "numbers": {"patterns": [
                {"name": "constant.numeric.zal",
                 "match": "(?<![\\w$%])(?:0[xX][0-9a-fA-F]+|\\d+(?:\\.\\d+)?(?:[eE][+-]\\d+)?)\\b"},
            ]},
            "operators": {"patterns": [
                {"name": "keyword.operator.zal", "match": "<<|>>|<=|>=|==|<>|\\+\\+|--|[-+*/|&^]=|[-+*/%~@|&^<>=]"},
            ]},
        },
    }
    return json.dumps(grammar, indent=2) + "\n"


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if len(args) != 1:
        sys.exit(__doc__)
    lists = classify(registry_names(args[0]))
    wanted = {
        VIM_SYNTAX: vim_syntax(lists, VIM_SYNTAX.read_text()),
        TM_GRAMMAR: tm_grammar(lists),
    }
    stale = []
    for path, text in wanted.items():
        current = path.read_text() if path.exists() else None
        if current == text:
            continue
        if check:
            stale.append(str(path.relative_to(ROOT)))
        else:
            path.write_text(text)
            print("wrote", path.relative_to(ROOT))
    if stale:
        print("not what the registry gives (run scripts/editor_lists.py ZAL):", " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
