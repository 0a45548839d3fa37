#!/usr/bin/python3
"""Prints the values of a settings file, read by configparser, one
"Group/Name<TAB>value" line each ("Name" alone at the top level)."""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str  # keys keep their case
with open(sys.argv[1], encoding="utf-8") as settings:
    # Top-level keys come before any group header.
    parser.read_string("[\x00top]\n" + settings.read())
values = {}
for section in parser.sections():
    for key, value in parser.items(section, raw=True):
        values[key if section == "\x00top" else section + "/" + key] = value
for key in sorted(values):
    print(key + "\t" + values[key])
