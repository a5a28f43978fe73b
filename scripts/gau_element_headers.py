#!/usr/bin/env python3
"""Reads built 32-bit gauge modules (.gau) as the panel system loads them and
checks that every element of every gauge names that gauge's header in its
gauge_header field (offset 32), and that the loader relocates the field with
the module.

    scripts/gau_element_headers.py MODULE.gau...

Prints one line for each element that does not, and exits 1 if any."""
import struct
import sys

KINDS = {0: "static image", 1: "needle", 2: "string", 4: "icon", 5: "moving image"}
LINKAGE_GAUGE_LIST = 24
GAUGE_NAME, ELEMENTS_LIST = 4, 8
ELEMENT_TYPE, GAUGE_HEADER, NEXT_ELEMENT = 0, 32, 40
MAX_ELEMENTS = 4096


class Image:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        pe = self.u32(0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", self.data, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit PE file")
        self.base = self.u32(optional + 28)
        self.directories = [struct.unpack_from("<II", self.data, optional + 96 + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append((rva, max(size, raw_size), raw, raw_size))
        self.relocated = self.relocations()

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def read32(self, rva):
        """The 4 bytes at an address relative to the image (0 past a section's file data)."""
        for start, size, raw, raw_size in self.sections:
            if start <= rva < start + size:
                offset = rva - start
                return self.u32(raw + offset) if offset + 4 <= raw_size else 0
        raise ValueError(f"address {rva:#x} is in no section")

    def rva(self, va):
        return va - self.base

    def text(self, va):
        rva = self.rva(va)
        for start, size, raw, raw_size in self.sections:
            if start <= rva < start + size:
                end = self.data.index(b"\0", raw + rva - start)
                return self.data[raw + rva - start:end].decode("latin-1")
        return "?"

    def export(self, name):
        rva, _ = self.directories[0]
        count, functions, names, ordinals = (self.read32(rva + 24), self.read32(rva + 28), self.read32(rva + 32),
                                             self.read32(rva + 36))
        for i in range(count):
            if self.text(self.base + self.read32(names + 4 * i)) == name:
                ordinal = self.read32(ordinals + 2 * i) & 0xFFFF
                return self.read32(functions + 4 * ordinal)
        raise ValueError(f"exports no {name}")

    def relocations(self):
        rva, size = self.directories[5]
        places, at = set(), rva
        while at < rva + size:
            page, block = self.read32(at), self.read32(at + 4)
            if block < 8:
                break
            for n in range((block - 8) // 2):
                entry = self.read32(at + 8 + 2 * n) & 0xFFFF
                if entry >> 12 == 3:  # a 32-bit address
                    places.add(page + (entry & 0xFFF))
            at += block
        return places

    def pointers(self, list_rva):
        """A null-terminated list of addresses."""
        out = []
        while len(out) < MAX_ELEMENTS:
            va = self.read32(list_rva + 4 * len(out))
            if not va:
                break
            out.append(va)
        return out


def check(path):
    image = Image(path)
    problems, elements = [], 0
    for gauge in image.pointers(image.export("Linkage") + LINKAGE_GAUGE_LIST):
        name = image.text(image.read32(image.rva(gauge) + GAUGE_NAME))
        roots = image.read32(image.rva(gauge) + ELEMENTS_LIST)
        chain = image.pointers(image.rva(roots))[:1] if roots else []
        index = 0
        while chain and index < MAX_ELEMENTS:
            element = chain.pop(0)
            field = image.rva(element) + GAUGE_HEADER
            owner = image.read32(field)
            kind = KINDS.get(image.read32(image.rva(element) + ELEMENT_TYPE), "element")
            where = f"{path}: gauge {name}: element {index} ({kind})"
            if owner == 0:
                problems.append(f"{where} names no gauge in its header")
            elif owner != gauge:
                problems.append(f"{where}'s header names another gauge ({owner:#x}, not {gauge:#x})")
            elif field not in image.relocated:
                problems.append(f"{where}'s gauge header is not relocated with the module")
            children = image.read32(image.rva(element) + NEXT_ELEMENT)
            # Drawing order: the element, then its children's trees in list order.
            chain[0:0] = image.pointers(image.rva(children)) if children else []
            index += 1
        elements += index
    return problems, elements


def main(paths):
    fail, counts = False, []
    for path in paths:
        try:
            problems, elements = check(path)
        except (OSError, ValueError, struct.error) as e:
            problems, elements = [f"{path}: cannot be read as a gauge module: {e}"], 0
        for line in problems:
            print(line, file=sys.stderr)
        fail = fail or bool(problems)
        counts.append(elements)
    if not fail:
        print(f"{sum(counts)} elements, each naming its gauge's header, relocated with the module")
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
