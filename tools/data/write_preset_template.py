#!/usr/bin/env python3
"""Writes the factory patch template "preset.xml" from the algorithm catalogue: one
"Factory Preset" entry whose patch holds the twelve modules, each with the first algorithm
of its catalogue list and that algorithm's parameters at their defaults.

usage: write_preset_template.py <algorithm.xml> <output folder>"""
import sys
import xml.etree.ElementTree as ET

MODULES = ["FX1", "FX2", "AMP", "SND", "RTN", "NR", "CAB", "EQ", "MOD", "DLY", "RVB", "VOL"]
CONTROL_TAGS = ("Knob", "Switch", "Slider", "Combox", "TextEditor")
# A plain amp, cabinet, gate, reverb and volume are on; the rest waits to be switched on.
SWITCHED_ON = {"AMP", "NR", "CAB", "RVB", "VOL"}


def number(text):
    value = float(text)
    return str(int(value)) if value == int(value) else repr(value)


def main():
    catalogue, out = sys.argv[1], sys.argv[2]
    root = ET.parse(catalogue).getroot()
    modules = {m.get("Name"): m for m in root}
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<PresetTemplate>", "  <Presets>",
             '    <Preset TypeName="Factory Preset">',
             '      <Patch Name="Template" volume="80" ID="0">']
    for module in MODULES:
        first = next(a for a in modules[module] if a.get("Name"))
        params = [c for c in first if c.tag in CONTROL_TAGS]
        lines.append('        <Module Module="%s" Name="%s" switch="%d" code="%s">'
                     % (module, first.get("Name"), module in SWITCHED_ON, first.get("Code")))
        for c in sorted(params, key=lambda c: int(c.get("ID", "0"))):
            lines.append('          <Param Name="%s" ID="%s" value="%s"/>'
                         % (c.get("Name", ""), c.get("ID", "0"), number(c.get("default", "0"))))
        lines.append("        </Module>")
    lines += ["      </Patch>", "    </Preset>", "  </Presets>", "</PresetTemplate>", ""]
    with open(out + "/preset.xml", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
