#!/usr/bin/env python3
"""Man pages and the bash completion of quaro, made from the programs' own
--help at build time, so that they list every option the programs have.

  help_pages.py man --out quaro-run.1 --page quaro-run --summary TEXT \
      --version 1.0.0 -- /path/to/quaro run
  help_pages.py completion --out quaro.bash -- /path/to/quaro

A man page may add the help of subcommands with --sub NAME (repeatable).
"""

import argparse
import datetime
import os
import re
import subprocess
import sys

ENTRY = re.compile(r"^  (\S(?:.*?\S)?)(?: {2,}(\S.*))?$")
HEADERS = {"Options": "OPTIONS", "Subcommands": "COMMANDS", "Positionals": "ARGUMENTS"}


def help_text(command):
    env = dict(os.environ)
    # The sanitizer build's programs run here too; Qt needs no display.
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run(command + ["--help"], env=env, capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit("help_pages.py: %s --help failed: %s" % (" ".join(command), result.stderr))
    return result.stdout


def blocks(text):
    """Paragraphs: runs of lines between blank lines."""
    block = []
    for line in text.splitlines():
        if line.strip():
            block.append(line.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def entries(block):
    """The lines of a block of options or commands as (term, description);
    None when the block is not such a list. Deeper-indented lines continue
    the description above them."""
    items = []
    for line in block:
        if line.startswith("   ") and items:
            items[-1][1].append(line.strip())
            continue
        match = ENTRY.match(line)
        if not match:
            return None
        items.append((match.group(1), [match.group(2)] if match.group(2) else []))
    return [(term, " ".join(words)) for term, words in items]


def render(text, level, out):
    """One help text as man sections (level .SH) or subsections (.SS)."""
    section = None

    def open_section(title):
        nonlocal section
        if title != section:
            out.append("%s %s" % (level, title))
            section = title

    for block in blocks(text):
        first = block[0]
        if first.startswith("Usage: "):
            open_section("SYNOPSIS")
            out.append(".B " + roff(first[len("Usage: "):]))
            block = block[1:]
            if not block:
                continue
            first = block[0]
        if not first.startswith(" ") and first.endswith(":"):
            name = first[:-1]
            title = HEADERS.get(name)
            if title is None:
                title = "EXAMPLES" if name.startswith("Example") else name.upper()
                if title == "EXAMPLES" and name not in ("Example", "Examples"):
                    open_section(title)
                    out.append(".PP")
                    out.append(roff(first))
            open_section(title)
            block = block[1:]
            if not block:
                continue
        items = entries(block) if block[0].startswith("  ") else None
        if items is not None and section in ("OPTIONS", "COMMANDS", "ARGUMENTS", None, "DESCRIPTION"):
            if section in (None, "DESCRIPTION"):
                open_section("OPTIONS")
            for term, description in items:
                out.append(".TP")
                out.append("\\fB" + roff(term) + "\\fR")
                out.append(roff(description) if description else "\\&")
        elif all(line.startswith(" ") for line in block):
            if section is None:
                open_section("DESCRIPTION")
            out.append(".PP")
            out.append(".nf")
            out.extend(roff(line) for line in block)
            out.append(".fi")
        else:
            if first.startswith("Exit status:"):
                open_section("EXIT STATUS")
            elif section in (None, "SYNOPSIS"):
                open_section("DESCRIPTION")
            elif section in ("OPTIONS", "COMMANDS", "ARGUMENTS"):
                open_section("NOTES")
            out.append(".PP")
            out.append(roff(" ".join(line.strip() for line in block)))


def usage_first(text):
    """CLI11 puts the description above the usage line; a page puts the
    synopsis first, each in a paragraph of its own."""
    lines = text.splitlines()
    usage = next((i for i, line in enumerate(lines) if line.startswith("Usage: ")), 0)
    if usage == 0:
        return text
    return "\n".join(lines[usage:usage + 1] + [""] + lines[:usage] + [""] + lines[usage + 1:])


def man_page(args):
    command = args.command
    date = datetime.datetime.utcfromtimestamp(int(os.environ.get("SOURCE_DATE_EPOCH", "0")) or 0)
    out = ['.TH "%s" 1 "%s" "quaro %s" "User Commands"' % (args.page.upper(), date.strftime("%Y-%m-%d")
                                                             if date.year > 1970 else "", args.version),
           ".SH NAME", "%s \\- %s" % (roff(args.page), roff(args.summary))]
    render(usage_first(help_text(command)), ".SH", out)
    for sub in args.sub:
        out.append('.SH "COMMAND: %s"' % roff(" ".join([args.page.replace("-", " "), sub])))
        render(usage_first(help_text(command + [sub])), ".SS", out)
    return "\n".join(out) + "\n"


def options_of(text):
    """The long options, the commands, the options that take a value and
    the choices of those that list theirs."""
    options, commands, valued, choices = [], [], [], {}
    section = None
    for line in text.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            section = line[:-1]
            continue
        match = ENTRY.match(line)
        if not match or line.startswith("   "):
            continue
        term = match.group(1)
        if section == "Subcommands":
            commands.append(term.split()[0])
        elif section == "Options":
            words = term.split(" ")
            names = re.findall(r"--[A-Za-z][\w-]*", words[0])
            options.extend(names)
            if len(words) > 1 and words[1] != "REQUIRED":
                # "-o,--out PATH": the short form takes a value too.
                valued.extend(names + re.findall(r"(?:^|,)(-[A-Za-z])(?=,|$)", words[0]))
            found = re.search(r"\{([^}]*)\}", term)
            if found and names:
                choices[names[-1]] = [c.split("->")[0] for c in found.group(1).split(",")]
    return options, commands, valued, choices


def completion(args):
    command = args.command
    program = os.path.basename(command[0])
    table = {}
    pending = [""]
    while pending:
        path = pending.pop(0)
        table[path] = options_of(help_text(command + path.split()))
        pending.extend((path + " " + sub).strip() for sub in table[path][1])
    valued, choices = set(), {}
    for _, _, takes, listed in table.values():
        valued.update(takes)
        choices.update(listed)
    function = "_" + re.sub(r"\W", "_", program)
    lines = ["# bash completion for %s, made from its --help at build time" % program, "",
             "%s() {" % function,
             "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}",
             "  local path='' i",
             "  for ((i = 1; i < COMP_CWORD; i++)); do",
             "    case \"$path:${COMP_WORDS[i]}\" in"]
    for path, (_, subs, _, _) in table.items():
        for sub in subs:
            lines.append("      '%s:%s') path='%s' ;;" % (path, sub, (path + " " + sub).strip()))
    lines += ["    esac", "  done", "  case \"$prev\" in",
              "    --set)",
              "      local IFS=$'\\n'",
              "      COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" coefficients list 2>/dev/null | cut -f1)\" "
              "-- \"$cur\"))",
              "      return ;;"]
    for option in sorted(choices):
        lines.append("    %s) COMPREPLY=($(compgen -W '%s' -- \"$cur\")); return ;;"
                     % (option, " ".join(choices[option])))
    others = sorted(valued - set(choices) - {"--set"})
    if others:
        lines.append("    %s) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;" % "|".join(others))
    lines += ["  esac", "  local options='' commands=''", "  case \"$path\" in"]
    for path, (options, subs, _, _) in table.items():
        # A command takes the options of the commands above it too (they
        # fall through to them), after its own.
        offered = list(options)
        words = path.split()
        for depth in range(len(words) - 1, -1, -1):
            above = " ".join(words[:depth])
            offered += [o for o in table[above][0] if o not in offered and o not in ("--help", "--version")]
        lines.append("    '%s') options='%s'; commands='%s' ;;" % (path, " ".join(offered), " ".join(subs)))
    lines += ["  esac",
              "  if [[ $cur == -* ]]; then",
              "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))",
              "  elif [[ -n $commands ]]; then",
              "    COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))",
              "  else",
              "    COMPREPLY=($(compgen -f -- \"$cur\"))",
              "  fi",
              "}",
              "complete -o filenames -F %s %s" % (function, program), ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["man", "completion"])
    parser.add_argument("--out", required=True)
    parser.add_argument("--page", default="")
    parser.add_argument("--summary", default="")
    parser.add_argument("--version", default="")
    parser.add_argument("--sub", action="append", default=[])
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    text = man_page(args) if args.kind == "man" else completion(args)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
