"""Reads the options of `quaro run` from its --help text.

The provider declares one Processing parameter per option the installed
binary has, so that a newer binary's options appear without a change here
and an older binary is never handed an option it does not know.
"""

import re
from dataclasses import dataclass, field
from typing import List, Optional

# "  --units TEXT:{Meters,Feet}  Linear unit ..." or, for a long left
# column, the description alone on the next, deeper indented line.
_OPTION_LINE = re.compile(r"^  (?:-\w,)?--(?P<name>[a-z][a-z0-9-]*)(?P<rest>.*)$")
_CHOICES = re.compile(r":\{(?P<choices>[^}]*)\}")
_RANGE = re.compile(r"in \[(?P<low>-?[0-9.]+) - (?P<high>-?[0-9.]+)\]")


@dataclass
class RunOption:
    name: str  # the long option without its dashes
    takes_value: bool
    value_type: str = ""  # TEXT, INT, FLOAT, ... as the help names it
    choices: List[str] = field(default_factory=list)
    required: bool = False
    repeatable: bool = False
    minimum: Optional[float] = None
    maximum: Optional[float] = None
    description: str = ""


def _split_columns(rest):
    """The option's type column and its description (either may be empty).

    A flag has no type column: its description follows after a wide gap.
    """
    if not rest.strip() or re.match(r"\s{2,}", rest):
        return "", rest.strip()
    parts = re.split(r"\s{2,}", rest.strip(), maxsplit=1)
    return parts[0], parts[1] if len(parts) > 1 else ""


def _parse_type(type_column, option):
    if not type_column:
        return
    option.takes_value = True
    words = type_column.split()
    option.required = "REQUIRED" in words
    option.repeatable = "..." in words
    head = words[0]
    choices = _CHOICES.search(type_column)
    if choices:
        option.choices = [c.strip() for c in choices.group("choices").split(",") if c.strip()]
    # "N:INT in [1 - 1024]": the type after the placeholder's colon.
    kind = head.split(":")[-1] if ":" in head and not choices else head.split(":")[0]
    option.value_type = kind.upper()
    bounds = _RANGE.search(type_column)
    if bounds:
        option.minimum = float(bounds.group("low"))
        option.maximum = float(bounds.group("high"))


def parse_run_help(text):
    """The options of the help text's option sections ("Options:" and any
    other group heading, up to the blank line that ends it), in order,
    --help left out."""
    options = []
    current = None
    in_section = False
    for line in text.splitlines():
        if not line.strip():
            in_section, current = False, None
            continue
        if not line.startswith(" "):
            in_section, current = line.rstrip().endswith(":"), None
            continue
        match = _OPTION_LINE.match(line) if in_section else None
        if match:
            type_column, description = _split_columns(match.group("rest"))
            current = RunOption(name=match.group("name"), takes_value=False, description=description)
            _parse_type(type_column, current)
            if current.name != "help":
                options.append(current)
        elif current is not None and line.startswith("   "):
            current.description = (current.description + " " + line.strip()).strip()
    return options


def output_extensions(options):
    """The output formats that --out accepts, by what its help names."""
    out = next((o for o in options if o.name == "out"), None)
    text = out.description.lower() if out else ""
    extensions = ["shp"]
    if "gpkg" in text or "geopackage" in text:
        extensions.append("gpkg")
    return extensions


def parse_sets(text):
    """The coefficient set names of `quaro coefficients list` (NAME<TAB>COUNT lines)."""
    names = []
    for line in text.splitlines():
        name = line.split("\t")[0].strip()
        if name:
            names.append(name)
    return names
