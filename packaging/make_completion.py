#!/usr/bin/env python3
"""Writes the bash completion of salary from what `salary --help` says, so that the
two never differ: the commands, each command's options and words, the values an
option takes where its usage lists them (--by fund|program|org|employee), and the
options whose value is the user's own (--within DAYS), which complete to nothing.

  make_completion.py SALARY_EXECUTABLE OUTPUT
"""
import re
import subprocess
import sys


def usage_lines(help_text):
    """Each command's usage, one line each, from the Commands section."""
    lines = help_text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Commands"))
    usages = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):  # the heading's own further lines, or the next section
            if usages:
                break
            continue
        text = line.strip()
        if text.startswith("salary "):  # a further form of the command above
            usages.append(re.split(r"\s{2,}", text[len("salary "):])[0])
        elif not line.startswith("   "):  # deeper: a summary on a line of its own
            usages.append(re.split(r"\s{2,}", text)[0])
    return usages


# The options whose values the completion finds among the files.
FILE_OPTIONS = ("--db", "--pdf", "--csv")


def parse(help_text):
    commands = {}  # name -> {"words": [...], "options": [...]}
    values = {}    # option -> its values
    free = []      # the options that take a value of the user's own (--within DAYS)
    for usage in usage_lines(help_text):
        words = usage.split()
        if not words or not re.match(r"^[a-z][a-z-]*$", words[0]):
            continue
        entry = commands.setdefault(words[0], {"words": [], "options": []})
        # The bare words of the usage that no option takes as its value: report's
        # kinds, audit's actions (seal | verify | head).
        for before, w in zip(words, words[1:]):
            w = w.strip("[]()")
            if re.match(r"^[a-z]+$", w) and not before.strip("[(").startswith("--") and w not in entry["words"]:
                entry["words"].append(w)
        for m in re.finditer(r"(--[a-z-]+)(?: ([a-z]+(?:\|[a-z]+)+))?", usage):
            if m.group(1) not in entry["options"]:
                entry["options"].append(m.group(1))
            if m.group(2):
                values[m.group(1)] = m.group(2).split("|")
        for m in re.finditer(r"(--[a-z-]+) [A-Z][A-Z-]*\b", usage):
            if m.group(1) not in FILE_OPTIONS and m.group(1) not in free:
                free.append(m.group(1))
    for m in re.finditer(r"^\s+(-\w, )?(--[a-z-]+)", help_text, re.M):
        commands.setdefault("", {"words": [], "options": []})["options"].append(m.group(2))
    return commands, values, [o for o in free if o not in values]


TEMPLATE = """# bash completion for salary                                     -*- shell-script -*-
# Made from `salary --help` when the program was built.

_salary()
{{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --db)
            _filedir '@(sqlite|db)'
            return
            ;;
        --pdf)
            _filedir pdf
            return
            ;;
        --csv)
            _filedir csv
            return
            ;;
{values}
{free}
    esac

    local command=""
    local i
    for ((i = 1; i < cword; i++)); do
        case ${{words[i]}} in
            --db | --as-of) ((i++)) ;;
            -*) ;;
            *) command=${{words[i]}}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W '{commands} help {top_options}' -- "$cur"))
        return
    fi

    local kinds="" options=""
    case $command in
{cases}
        help)
            COMPREPLY=($(compgen -W '{commands}' -- "$cur"))
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ -n $kinds && $((cword - i)) -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$kinds" -- "$cur"))
    else
        _filedir -d
    fi
}} &&
    complete -F _salary salary
"""


def render(commands, values, free):
    names = sorted(n for n in commands if n)
    cases = []
    for name in names:
        c = commands[name]
        cases.append(f"        {name})\n            kinds='{' '.join(c['words'])}'\n"
                     f"            options='{' '.join(c['options'])}'\n            ;;")
    value_cases = [f"        {opt})\n            COMPREPLY=($(compgen -W '{' '.join(vals)}' -- \"$cur\"))\n"
                   f"            return\n            ;;" for opt, vals in sorted(values.items())]
    free_case = f"        {' | '.join(free)})\n            return\n            ;;" if free else ""
    return TEMPLATE.format(values="\n".join(value_cases), free=free_case, commands=" ".join(names),
                           top_options=" ".join(commands.get("", {"options": []})["options"]),
                           cases="\n".join(cases))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    help_text = subprocess.run([sys.argv[1], "--help"], check=True, capture_output=True, text=True).stdout
    commands, values, free = parse(help_text)
    if len(commands) < 2:
        print("salary --help lists no commands", file=sys.stderr)
        return 1
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(render(commands, values, free))
    return 0


if __name__ == "__main__":
    sys.exit(main())
