#!/usr/bin/env python3
"""Puts the squash-on-click motion (AnimButton) on every button of the
interface layouts that lacks it, and the landing pulse (IconScale) on the
heads-up display's fly targets. Files written in the standard two-space
form are rewritten in it; hand-formatted files get a textual insertion so
their layout stays as it is. Safe to run again."""
import json, re, sys, pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "ui"
# The interface toolkit's own sample, built by its tests without the game's components.
SKIP = {"settings_popup.json"}
PULSE = {"hud.json": ["FarmLeft/BtnStorage", "TopBar/Level/Star/Icon", "TopBar/Gem/Icon", "TopBar/Gold/Icon"]}

def walk(node, path, fn):
    fn(node, path)
    for child in node.get("children", []):
        walk(child, path + [child["name"]], fn)

def add(node, type_name):
    comps = node.setdefault("components", [])
    if not any(c.get("type") == type_name for c in comps):
        comps.insert(0, {"type": type_name})
        return True
    return False

def main():
    changed = []
    for f in sorted(ROOT.glob("*.json")):
        if f.name in SKIP:
            continue
        text = f.read_text()
        data = json.loads(text)
        standard = json.dumps(data, indent=2, ensure_ascii=False) + "\n" == text
        targets = set(PULSE.get(f.name, []))
        if standard:
            hits = []
            def fn(node, path):
                comps = node.get("components", [])
                if any(c.get("type") == "Button" for c in comps) and add(node, "AnimButton"):
                    hits.append(path)
                if "/".join(path[1:]) in targets and add(node, "IconScale"):
                    hits.append(path)
            walk(data, [data.get("name", "")], fn)
            if hits:
                f.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n")
                changed.append(f.name)
        else:
            if targets:
                sys.exit(f"{f.name}: not in the standard form; add IconScale by hand")
            # Each components list holding a Button but no AnimButton.
            out, pos, n = [], 0, 0
            for m in re.finditer(r'\{\s*"type":\s*"Button"', text):
                start = text.rfind('"components"', 0, m.start())
                end = text.find(']', m.end())
                if "AnimButton" in text[start:m.start()]:
                    continue
                line_start = text.rfind("\n", 0, m.start()) + 1
                indent = text[line_start:m.start()]
                out.append(text[pos:m.start()])
                if indent.strip() == "":
                    out.append('{ "type": "AnimButton" },\n' + indent)
                else:
                    out.append('{ "type": "AnimButton" }, ')
                pos = m.start()
                n += 1
            out.append(text[pos:])
            if n:
                new = "".join(out)
                json.loads(new)
                f.write_text(new)
                changed.append(f.name)
    print("changed:", ", ".join(changed) or "nothing")

main()
