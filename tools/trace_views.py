"""Views of a radio trace for tools/radio-trace: a Value Change Dump of the
SPI lines for logic-analyser programs, and a timeline picture of the packets.

Trace lines (README, "Radio trace"):

    <time> <MODULE> tx <hex> rx <hex> [+N]
    <time> <MODULE> receive <hex>

<time> is whole milliseconds, or with --radio-time real microseconds written
as <ms>.<3 digits>.

The dump
--------
Each chip gets four one-bit wires: chip select (active low), clock (idle low),
data out of the transmitter's processor and data in, SPI mode 0: the data
lines change while the clock is low and are read on its rising edge, most
significant bit first. One dump tick is 10 ns; the clock runs at 10 MHz
(five ticks high, five low), so a byte takes 0.8 us.

A frame starts at its time in the trace. Frames of one whole millisecond
(the default time mode) are spread over that millisecond in order; frames
that a real bus could not have moved by then (several at the same
microsecond) follow each other with a gap of 100 ns, so the dump keeps
their order and never overlaps two frames. A frame the trace cut (+N) shows
the bytes the trace kept.
"""
import os
import sys

SPI_MODULES = ("CYRF6936", "A7105", "CC2500", "NRF24L01", "MULTIMOD")
RADIO_CHIPS = ("CYRF6936", "A7105", "CC2500", "NRF24L01")

TICK_NS = 10
HALF = 5  # ticks of half a clock period
GAP = 10  # ticks with chip select high between two frames
TICKS_PER_US = 1000 // TICK_NS


class Frame:
    __slots__ = ("module", "kind", "time", "us", "tx", "rx", "cut")

    def __init__(self, module, kind, time, tx, rx, cut):
        self.module, self.kind, self.time = module, kind, time
        self.tx, self.rx, self.cut = tx, rx, cut
        self.us = 0


def hexbytes(words):
    if any(len(w) != 2 for w in words):
        return None
    try:
        return [int(w, 16) for w in words]
    except ValueError:
        return None


def parse_time(text):
    """(whole microseconds, True) for <ms>.<us>, (ms * 1000, False) for <ms>."""
    ms, dot, us = text.partition(".")
    if not ms.isdigit() or (dot and (len(us) != 3 or not us.isdigit())):
        return None
    return int(ms) * 1000 + (int(us) if dot else 0), bool(dot)


# No line of a trace comes near this (a frame shows 256 bytes at most): a
# longer one is no trace line, and is read past in pieces instead of being
# held whole, so a file without line ends cannot fill the memory.
LINE_LIMIT = 65536


def bounded_lines(f, limit=LINE_LIMIT):
    """The lines of f; None in place of each line longer than limit."""
    while True:
        line = f.readline(limit + 1)
        if not line:
            return
        if len(line) > limit:
            while line and not line.endswith("\n"):
                line = f.readline(limit)
            yield None
            continue
        yield line


def parse(lines):
    """The chip frames and received packets of a trace, each with its time in
    microseconds; other lines are left out. Returns (frames, skipped)."""
    frames, skipped = [], 0
    for line in bounded_lines(lines) if hasattr(lines, "readline") else lines:
        if line is None:
            skipped += 1
            continue
        w = line.split()
        if len(w) < 3 or w[1] not in SPI_MODULES:
            continue
        t = parse_time(w[0])
        if t is None:
            skipped += 1
            continue
        if w[2] == "receive":
            data = hexbytes(w[3:])
            if not data:
                skipped += 1
                continue
            f = Frame(w[1], "receive", t, data, [], 0)
        elif w[2] == "tx" and "rx" in w:
            r = w.index("rx")
            rest, cut = w[r + 1:], 0
            if rest and rest[-1].startswith("+") and rest[-1][1:].isdigit():
                cut = int(rest[-1][1:])
                rest = rest[:-1]
            tx, rx = hexbytes(w[3:r]), hexbytes(rest)
            if not tx or rx is None or len(rx) != len(tx):
                skipped += 1
                continue
            f = Frame(w[1], "tx", t, tx, rx, cut)
        else:
            continue
        frames.append(f)
    spread_milliseconds(frames)
    return frames, skipped


def spread_milliseconds(frames):
    """Frames of one whole millisecond share it in order: the k-th of n at
    k * 1000 / n microseconds into it."""
    i = 0
    while i < len(frames):
        us, exact = frames[i].time
        j = i
        while j < len(frames) and frames[j].time == (us, exact):
            j += 1
        n = j - i
        for k in range(i, j):
            frames[k].us = us if exact else us + (k - i) * 1000 // n
        i = j


# ----------------------------------------------------------------------------
# Value Change Dump

def chip_key(name):
    """The trace's module name for a --chip argument, or None."""
    up = name.upper()
    return up if up in SPI_MODULES else None


def write_vcd(frames, out, only=None):
    """The frames of every SPI chip in the trace (or of `only`) as a VCD.
    Returns the number of frames written."""
    spi = [f for f in frames if f.kind == "tx" and (only is None or f.module == only)]
    chips = [only] if only else [m for m in SPI_MODULES if any(f.module == m for f in spi)]
    codes = {}
    out.write("$comment Tarvix radio trace: SPI mode 0, most significant bit first $end\n")
    out.write("$timescale %d ns $end\n" % TICK_NS)
    out.write("$scope module %s $end\n" % (only or "radio"))
    n = 0
    for chip in chips:
        lines = {}
        # In the order sigrok's SPI decoder lists its inputs, so that it
        # takes them without a channel map.
        for wire in ("clk", "miso", "mosi", "cs"):
            code = chr(33 + n)
            n += 1
            lines[wire] = code
            out.write("$var wire 1 %s %s $end\n" % (code, wire if only else chip + "_" + wire))
        codes[chip] = lines
    out.write("$upscope $end\n$enddefinitions $end\n")
    out.write("#0\n$dumpvars\n")
    for chip in chips:
        for wire, code in codes[chip].items():
            out.write("%d%s\n" % (1 if wire == "cs" else 0, code))
    out.write("$end\n")
    free = 0  # first tick at which the bus may start a frame
    for f in spi:
        c = codes[f.module]
        cs, clk, mosi, miso = c["cs"], c["clk"], c["mosi"], c["miso"]
        t = max(f.us * TICKS_PER_US, free)
        text = ["#%d\n0%s\n" % (t, cs)]
        t += HALF
        first = t
        o = i = 0  # the data lines are low while the chip is not selected
        for out_byte, in_byte in zip(f.tx, f.rx):
            for bit in range(7, -1, -1):
                ob, ib = (out_byte >> bit) & 1, (in_byte >> bit) & 1
                text.append("#%d\n" % t)
                if t != first:  # the clock falls as the next bit is put out
                    text.append("0%s\n" % clk)
                if ob != o:
                    text.append("%d%s\n" % (ob, mosi))
                    o = ob
                if ib != i:
                    text.append("%d%s\n" % (ib, miso))
                    i = ib
                text.append("#%d\n1%s\n" % (t + HALF, clk))
                t += 2 * HALF
        text.append("#%d\n0%s\n" % (t, clk))
        t += HALF
        text.append("#%d\n1%s\n" % (t, cs))
        if o:
            text.append("0%s\n" % mosi)
        if i:
            text.append("0%s\n" % miso)
        out.write("".join(text))
        free = t + GAP
    # A last time stamp a little after the end, so that readers show the
    # final edges.
    out.write("#%d\n" % (free + GAP))
    return len(spi)


# ----------------------------------------------------------------------------
# Timeline

# Per chip, from its command set (datasheets): the register that holds the
# channel, the writes that start a transmission or switch the receiver on or
# off, and the registers that hold the address or identity packets carry.
def _cyrf(f):
    head, data = f.tx[0], f.tx[1:]
    if not head & 0x80 or not data:
        return []
    reg = head & 0x3F
    ev = []
    if reg == 0x00:
        ev.append(("channel", data[0]))
    elif reg == 0x02 and data[0] & 0x80:
        ev.append(("send", None))
    elif reg == 0x05:
        ev.append(("listen", bool(data[0] & 0x80)))
    elif reg == 0x0F and data[0] & 0x20 == 0 and (data[0] >> 2) & 7 == 0:
        ev.append(("listen", False))  # XACT_CFG force end state: sleep
    if reg in (0x22, 0x23, 0x15, 0x16):  # SOP, data code, CRC seed
        ev.append(("address", (reg, tuple(data))))
    return ev


def _a7105(f):
    ev = []
    for i, b in enumerate(f.tx):
        if b & 0x80:
            s = b & 0xF0
            if s == 0xD0:
                ev.append(("send", None))
            elif s == 0xC0:
                ev.append(("listen", True))
            elif s in (0x80, 0x90, 0xA0, 0xB0):
                ev.append(("listen", False))
            continue
        data = f.tx[i + 1:]
        if not b & 0x40 and data:
            reg = b & 0x3F
            if reg == 0x0F:
                ev.append(("channel", data[0]))
            elif reg == 0x06:
                ev.append(("address", (reg, tuple(data))))
        break
    return ev


def _cc2500(f):
    ev = []
    for i, head in enumerate(f.tx):
        addr = head & 0x3F
        if 0x30 <= addr <= 0x3D and not (head & 0xC0 == 0xC0):
            if addr == 0x35:
                ev.append(("send", None))
            elif addr == 0x34:
                ev.append(("listen", True))
            elif addr in (0x36, 0x39):
                ev.append(("listen", False))
            continue  # strobes may follow each other in one frame
        data = f.tx[i + 1:]
        if not head & 0x80 and data:
            regs = range(addr, addr + len(data)) if head & 0x40 else [addr] * 1
            for reg, v in zip(regs, data):
                if reg == 0x0A:
                    ev.append(("channel", v))
                elif reg in (0x04, 0x05, 0x09):
                    ev.append(("address", (reg, (v,))))
        break
    return ev


def _nrf(f):
    cmd, data = f.tx[0], f.tx[1:]
    if cmd in (0xA0, 0xB0):
        return [("send", None)]
    if not 0x20 <= cmd < 0x40 or not data:
        return []
    reg = cmd & 0x1F
    if reg == 0x05:
        return [("channel", data[0])]
    if reg == 0x00:
        return [("listen", bool(data[0] & 1) and bool(data[0] & 2))]
    if reg in (0x10,):
        return [("address", (reg, tuple(data)))]
    return []


CHIP_EVENTS = {"CYRF6936": _cyrf, "A7105": _a7105, "CC2500": _cc2500, "NRF24L01": _nrf}


def timeline_data(frames):
    """Per chip: the packets sent (time in ms, channel, address), the spans
    the receiver was on (start, end in ms) and the packets received (time,
    channel)."""
    chips = {}
    for f in frames:
        if f.module not in CHIP_EVENTS:
            continue
        c = chips.setdefault(f.module, {"sent": [], "heard": [], "listen": [], "channel": 0,
                                        "address": {}, "on": None, "last": 0.0})
        t = f.us / 1000.0
        c["last"] = max(c["last"], t)
        if f.kind == "receive":
            c["heard"].append((t, c["channel"]))
            continue
        for kind, value in CHIP_EVENTS[f.module](f):
            if kind == "channel":
                c["channel"] = value
            elif kind == "address":
                c["address"][value[0]] = value[1]
            elif kind == "send":
                if c["on"] is not None:
                    c["listen"].append((c["on"], t))
                    c["on"] = None
                addr = tuple(sorted(c["address"].items()))
                c["sent"].append((t, c["channel"], addr))
            elif kind == "listen":
                if value and c["on"] is None:
                    c["on"] = t
                elif not value and c["on"] is not None:
                    c["listen"].append((c["on"], t))
                    c["on"] = None
    for c in chips.values():
        if c["on"] is not None:  # still listening at the chip's last frame
            c["listen"].append((c["on"], c["last"]))
    return {m: chips[m] for m in RADIO_CHIPS if m in chips}


def address_text(addr):
    return " ".join("%02X" % b for _, value in addr for b in value) or "none"


def phases(sent):
    """The addresses in order of first use, each with a label: with more than
    one, the first is the bind phase and the last the data phase."""
    order = []
    for _, _, a in sent:
        if a not in order:
            order.append(a)
    labels = {}
    for i, a in enumerate(order):
        role = "data" if len(order) == 1 or i == len(order) - 1 else "bind" if i == 0 else "phase %d" % (i + 1)
        labels[a] = "%s (address %s)" % (role, address_text(a)[:32])
    return order, labels


def count(n, what):
    return "%d %s%s" % (n, what, "" if n == 1 else "es" if what.endswith("s") else "s")


def timeline_summary(chips):
    """One line per chip drawn: what the picture shows, in numbers."""
    lines = []
    for chip, c in chips.items():
        channels = len({ch for _, ch, _ in c["sent"]})
        lines.append("%s: %s sent on %s, %d received, receiver on %s, %s" % (
            chip, count(len(c["sent"]), "packet"), count(channels, "channel"), len(c["heard"]),
            count(len(c["listen"]), "time"), count(len(phases(c["sent"])[0]), "address")))
    return lines


def draw_timeline(frames, path, width, height, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    chips = timeline_data(frames)
    # Chips that were only set up (the drivers reset every fitted chip)
    # would take a row each for nothing.
    busy = {m: c for m, c in chips.items() if c["sent"] or c["listen"] or c["heard"]}
    chips = busy or chips
    for line in timeline_summary(chips):
        print(line)
    dpi = 100
    rows = max(1, len(chips))
    fig, axes = plt.subplots(rows, 1, figsize=(width / dpi, height / dpi), dpi=dpi, squeeze=False,
                             sharex=True)
    colours = ["tab:orange", "tab:blue", "tab:green", "tab:purple", "tab:brown", "tab:pink"]
    if not chips:
        axes[0][0].text(0.5, 0.5, "no radio chip frames in this trace", ha="center", va="center",
                        transform=axes[0][0].transAxes)
    for ax, (chip, c) in zip((a[0] for a in axes), chips.items()):
        order, labels = phases(c["sent"])
        for i, a in enumerate(order):
            pts = [(t, ch) for t, ch, ad in c["sent"] if ad == a]
            ax.scatter([p[0] for p in pts], [p[1] for p in pts], s=40 if len(c["sent"]) < 300 else 8, marker="|",
                       color=colours[i % len(colours)], label=labels[a], zorder=3)
        for i, (s, e) in enumerate(c["listen"]):
            ax.axvspan(s, max(e, s + 0.001), color="tab:cyan", alpha=0.25, lw=0,
                       label="receiver on" if i == 0 else None)
        if c["heard"]:
            ax.scatter([p[0] for p in c["heard"]], [p[1] for p in c["heard"]], s=18, marker="x",
                       color="tab:red", label="packet received", zorder=4)
        ax.set_ylabel("%s\nchannel" % chip)
        ax.grid(True, alpha=0.3)
        if c["sent"] or c["listen"] or c["heard"]:
            ax.legend(loc="best", fontsize="small")
        ax.set_title("%s: %s sent, %d received" % (chip, count(len(c["sent"]), "packet"), len(c["heard"])),
                     fontsize="medium", loc="left")
    axes[-1][0].set_xlabel("time (ms)")
    if title:
        fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(path, dpi=dpi)
    plt.close(fig)


# ----------------------------------------------------------------------------


def have_matplotlib():
    """True when matplotlib can be imported. An interpreter of its own (a
    virtual environment, pyenv) first on the PATH may lack Debian's
    python3-matplotlib: then the run starts again under the system's
    interpreter, which has it."""
    try:
        import matplotlib  # noqa: F401
        return True
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if (os.environ.get("TARVIX_TOOL_SYSTEM_PYTHON") or not os.access(system, os.X_OK)
            or os.path.realpath(sys.executable) == os.path.realpath(system)):
        return False
    os.environ["TARVIX_TOOL_SYSTEM_PYTHON"] = "1"
    sys.stdout.flush()
    os.execv(system, [system, os.path.abspath(sys.argv[0])] + sys.argv[1:])


def parse_size(text):
    w, x, h = text.lower().partition("x")
    if not x or not w.isdigit() or not h.isdigit():
        return None
    w, h = int(w), int(h)
    if not (100 <= w <= 10000 and 100 <= h <= 10000):
        return None
    return w, h


def main(args, usage):
    src, vcd, chip, timeline, size = None, None, None, None, (1200, 800)
    i = 0
    while i < len(args):
        a = args[i]
        value = args[i + 1] if i + 1 < len(args) else None
        if a in ("--vcd", "--chip", "--timeline", "--size"):
            if value is None:
                sys.stderr.write("radio-trace: %s needs a value\n%s" % (a, usage))
                return 2
            if a == "--vcd":
                vcd = value
            elif a == "--chip":
                chip = chip_key(value)
                if chip is None:
                    sys.stderr.write("radio-trace: unknown chip %s (one of %s)\n" %
                                     (value, ", ".join(SPI_MODULES)))
                    return 2
            elif a == "--timeline":
                timeline = value
            else:
                size = parse_size(value)
                if size is None:
                    sys.stderr.write("radio-trace: --size takes WIDTHxHEIGHT in pixels, 100 to 10000\n")
                    return 2
            i += 2
            continue
        if src is not None or (a.startswith("--") and a != "-"):
            sys.stderr.write(usage)
            return 2
        src = a
        i += 1
    if src is None or (vcd is None and timeline is None) or (chip and not vcd):
        sys.stderr.write(usage)
        return 2
    if timeline is not None and not have_matplotlib():
        sys.stderr.write("radio-trace: --timeline needs matplotlib (Debian: python3-matplotlib)\n")
        return 1
    try:
        f = sys.stdin if src == "-" else open(src, encoding="ascii", errors="replace")
    except OSError as e:
        sys.stderr.write("radio-trace: %s\n" % e)
        return 1
    with f:
        frames, skipped = parse(f)
    if skipped:
        sys.stderr.write("radio-trace: %s not understood, left out\n" % count(skipped, "line"))
    if vcd is not None:
        try:
            if vcd == "-":
                n = write_vcd(frames, sys.stdout, chip)
            else:
                with open(vcd, "w", encoding="ascii") as out:
                    n = write_vcd(frames, out, chip)
        except OSError as e:
            sys.stderr.write("radio-trace: %s\n" % e)
            return 1
        if n == 0:
            sys.stderr.write("radio-trace: no %s frames in %s\n" % (chip or "chip", src))
        cut = sum(1 for f in frames if f.cut and (chip is None or f.module == chip))
        if cut:
            sys.stderr.write("radio-trace: %d frames were cut in the trace; the dump has their first bytes\n"
                             % cut)
    if timeline is not None:
        try:
            draw_timeline(frames, timeline, size[0], size[1], src if src != "-" else "")
        except OSError as e:
            sys.stderr.write("radio-trace: %s\n" % e)
            return 1
    return 0
