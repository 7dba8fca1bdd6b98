#!/usr/bin/env python3
# Writes the module and algorithm catalogue:
#   tools/catalogue/write_algorithm_xml.py "resources/Resource/Korvalin II/File/algorithm.xml"
import sys
from xml.sax.saxutils import quoteattr

CLONE_BASE = 0x0F000000
USER_IR_BASE = 0x0A100000

def fmt(v):
    if isinstance(v, float):
        s = ("%.4f" % v).rstrip("0").rstrip(".")
        return s if s not in ("", "-0") else "0"
    return str(v)

class C:
    """One control element."""
    def __init__(self, tag, attrs, items=None):
        self.tag, self.attrs, self.items = tag, attrs, items or []

def knob(name, default, dmin, dmax, mn=None, mx=None, step=1, vt=0, suffix="", off=0, mute=0, bind=-1):
    a = [("Name", name), ("valueType", vt), ("default", default), ("Dmax", dmax), ("Dmin", dmin)]
    if mx is not None: a.append(("Max", mx))
    if mn is not None: a.append(("Min", mn))
    a.append(("step", step))
    if bind >= 0: a.append(("bind", bind))
    if suffix: a.append(("Suffix", suffix))
    if off: a.append(("MinISOff", off))
    if mute: a.append(("MinISMute", mute))
    return C("Knob", a)

# Common knob shapes
def k10(name, default=5.0):        # 0.0 .. 10.0 in tenths
    return knob(name, default, 0, 10, step=0.1)
def kpct(name, default=50):
    return knob(name, default, 0, 100, suffix="%")
def kdb(name, default=0.0, lo=-12, hi=12, step=0.5):
    return knob(name, default, lo, hi, step=step, suffix="dB")
# The value box holds about five characters: long ranges show their number alone.
def kms(name, default, lo, hi, step=1):
    return knob(name, default, lo, hi, step=step, suffix="ms" if hi < 1000 else "")
def khz(name, default, lo, hi, step=0.1):
    return knob(name, default, lo, hi, step=step, suffix="Hz" if hi < 10000 else "")
def lowcut(default=19, hi=800):
    return knob("Low Cut", default, 19, hi, step=1, suffix="Hz", off=1)
def highcut(default=20001, lo=1000):
    return knob("High Cut", default, lo, 20001, step=1, vt=2, off=1)
def kq(name="Q", default=0.7):
    return knob(name, default, 0.1, 10, step=0.1, vt=3)
def sw(name, default=1, sub=""):
    a = [("Name", name)]
    if sub: a.append(("SubType", sub))
    a.append(("default", default))
    return C("Switch", a)
def combo(name, items, default=0):
    return C("Combox", [("Name", name), ("default", default)], items)
def slider(name, default, dmin, dmax, step=1, suffix=""):
    a = [("Name", name), ("Dmax", dmax), ("Dmin", dmin), ("Step", step), ("default", default)]
    if suffix: a.append(("Suffix", suffix))
    return C("Slider", a)

class Alg:
    def __init__(self, name, code, controls, cab=None, init=None):
        self.name, self.code, self.controls, self.cab, self.init = name, code, controls, cab, init

def xml_alg(module, pos, alg, out):
    attrs = [("Module", module), ("Name", alg.name), ("Index", pos), ("Code", alg.code)]
    if module == "AMP":
        attrs.append(("CABCode", alg.cab if alg.cab is not None else 0))
    if alg.init:
        attrs.append(("InitState", alg.init))
    assert len(alg.controls) <= 15
    out.append("    <Algorithm " + " ".join("%s=%s" % (k, quoteattr(fmt(v))) for k, v in attrs) + ">")
    for i, c in enumerate(alg.controls):
        a = list(c.attrs) + [("idx", i), ("ID", i)]
        line = "      <%s %s" % (c.tag, " ".join("%s=%s" % (k, quoteattr(fmt(v))) for k, v in a))
        if c.items:
            out.append(line + ">")
            for it in c.items:
                out.append("        <Item Name=%s/>" % quoteattr(it))
            out.append("      </%s>" % c.tag)
        else:
            out.append(line + "/>")
    out.append("    </Algorithm>")

# ---------------------------------------------------------------------------------------
# FX1 / FX2: drives, boosts, compressors, wahs, filters and synth-like effects
FX_BASE = 0x00100000
def drive(name, n, extra=None, g=5.0):
    return Alg(name, FX_BASE + n, [k10("Gain", g), k10("Tone", 5.0), k10("Level", 5.0)] + (extra or []))

fx = [
    Alg("Clean Boost", FX_BASE + 1, [kdb("Boost", 6.0, 0, 20), k10("Bass", 5.0), k10("Treble", 5.0), sw("Bright", 0)]),
    Alg("Treble Boost", FX_BASE + 2, [k10("Boost", 6.0), k10("Level", 5.0)]),
    Alg("Mid Boost", FX_BASE + 3, [kdb("Boost", 6.0, 0, 20), khz("Frequency", 800, 200, 3000, 10), kq("Q", 1.0), k10("Level", 5.0)]),
    drive("Smooth Overdrive", 4),
    drive("Warm Overdrive", 5, [sw("Bright", 0)]),
    drive("Transparent Drive", 6, [k10("Treble", 5.0), sw("Hi-Cut", 0)], 3.0),
    drive("Blues Drive", 7),
    drive("Crunch Drive", 8, [combo("Clipping", ["Si", "Ge", "LED"])], 6.0),
    drive("Distortion", 9, [k10("Bass", 5.0)], 7.0),
    drive("High Gain Distortion", 10, [k10("Bass", 5.0), k10("Middle", 5.0), kdb("Mid Shift", 0.0)], 8.0),
    Alg("Fuzz", FX_BASE + 11, [k10("Fuzz", 7.0), k10("Tone", 5.0), k10("Level", 5.0), k10("Bias", 5.0)]),
    Alg("Octave Fuzz", FX_BASE + 12, [k10("Fuzz", 7.0), k10("Octave", 5.0), k10("Tone", 5.0), k10("Level", 5.0)]),
    Alg("Studio Compressor", FX_BASE + 13, [kdb("Threshold", -20, -60, 0, 1), combo("Ratio", ["2:1", "3:1", "4:1", "8:1", "20:1"], 2),
        kms("Attack", 10, 1, 100), kms("Release", 100, 10, 1000), kdb("Gain", 0.0, 0, 24), kpct("Mix", 100)]),
    Alg("Optical Compressor", FX_BASE + 14, [k10("Sustain", 5.0), k10("Tone", 5.0), k10("Level", 5.0)]),
    Alg("Squeeze Compressor", FX_BASE + 15, [k10("Sustain", 6.0), k10("Attack", 5.0), k10("Level", 5.0), kpct("Blend", 100)]),
    Alg("Limiter", FX_BASE + 16, [kdb("Threshold", -10, -40, 0, 1), kms("Release", 50, 10, 500), kdb("Gain", 0.0, 0, 24)]),
    Alg("Auto Wah", FX_BASE + 17, [k10("Sensitivity", 5.0), k10("Resonance", 5.0), khz("Rate", 1.0, 0.1, 10), kpct("Depth", 60), kpct("Mix", 100)]),
    Alg("Touch Wah", FX_BASE + 18, [k10("Sensitivity", 6.0), k10("Resonance", 5.0), combo("Mode", ["Up", "Down"]), kpct("Mix", 100)]),
    Alg("Pedal Wah", FX_BASE + 19, [kpct("Position", 50), khz("Low Freq", 350, 200, 800, 10), khz("High Freq", 2200, 1000, 4000, 10), k10("Resonance", 5.0), kdb("Level", 0.0)]),
    Alg("Envelope Filter", FX_BASE + 20, [k10("Sensitivity", 5.0), k10("Resonance", 6.0), combo("Type", ["LPF", "BPF", "HPF"]),
        combo("Direction", ["Up", "Down"]), kpct("Mix", 100)]),
    Alg("Low Pass Filter", FX_BASE + 21, [khz("Cutoff", 2000, 100, 12000, 10), k10("Resonance", 3.0), kdb("Level", 0.0)]),
    Alg("Step Filter", FX_BASE + 22, [khz("Rate", 4.0, 0.1, 20), k10("Resonance", 6.0), kpct("Depth", 80), kpct("Mix", 100)]),
    Alg("Octave Synth", FX_BASE + 23, [kpct("Octave -1", 60), kpct("Octave +1", 30), kpct("Dry", 50), k10("Filter", 5.0)]),
    Alg("Square Synth", FX_BASE + 24, [k10("Filter", 5.0), k10("Resonance", 6.0), kms("Attack", 5, 1, 500), kms("Decay", 300, 10, 2000),
        combo("Wave", ["Square", "Saw", "Pulse"]), kpct("Synth Level", 70), kpct("Dry Level", 40)]),
    Alg("Bit Crusher", FX_BASE + 25, [knob("Bits", 8, 1, 16, step=1), knob("Rate", 11025, 1000, 44100, step=25), kpct("Mix", 100)]),
    Alg("Slow Attack", FX_BASE + 26, [kms("Rise Time", 300, 10, 2000), k10("Sensitivity", 5.0), kdb("Level", 0.0)]),
    Alg("Noise Reducer", FX_BASE + 27, [kdb("Threshold", -50, -80, 0, 1), kms("Release", 80, 5, 500)]),
    # added with firmware 1.1.1
    Alg("Tape Saturation", FX_BASE + 28, [k10("Drive", 4.0), k10("Tone", 5.0), kpct("Wow", 10), k10("Level", 5.0)]),
    Alg("Poly Octave", FX_BASE + 29, [kpct("Octave -1", 50), kpct("Octave +1", 50), kpct("Dry", 70), lowcut(19), highcut(20001)]),
    Alg("Harmonic Exciter", FX_BASE + 30, [k10("Drive", 3.0), khz("Frequency", 3000, 1000, 8000, 10), kpct("Mix", 30)]),
]
def fx_clones(first_slot):
    return [Alg("", CLONE_BASE + first_slot + i, [k10("Gain", 5.0), k10("Bass", 5.0), k10("Treble", 5.0), k10("Level", 5.0)]) for i in range(5)]

# AMP ------------------------------------------------------------------------------------
CAB_BASE = 0x00600000
sizes = ["1x10", "1x12", "2x10", "2x12", "4x10", "4x12"]
voices = ["Open Back", "Closed Back", "Vintage", "Modern", "Bright", "Warm", "Dark", "Tight", "Alnico", "Ceramic"]
cab_names = ["%s %s" % (s, v) for s in sizes for v in voices] + ["8x10 Bass"]
assert len(cab_names) == 61
def cab(name):
    return CAB_BASE + 1 + cab_names.index(name)

AMP_BASE = 0x00200000
def amp_ctrls(gain, bright=False, extra=None):
    c = [k10("Gain", gain), k10("Bass", 5.0), k10("Middle", 5.0), k10("Treble", 5.0), k10("Presence", 5.0), k10("Master", 5.0)]
    if bright: c.append(sw("Bright", 0))
    return c + (extra or [])
amp_defs = [
    ("Pure Clean", 2.0, True, "2x12 Open Back"),
    ("Jazz Clean", 2.5, False, "1x12 Warm"),
    ("Glass Clean", 3.0, True, "2x12 Bright"),
    ("Bright Clean", 3.0, True, "1x12 Bright"),
    ("Vintage Combo", 4.0, True, "1x12 Vintage"),
    ("Boutique Clean", 3.5, False, "1x12 Alnico"),
    ("Chime Class A", 4.5, True, "2x12 Alnico"),
    ("Class A Crunch", 6.0, True, "2x12 Vintage"),
    ("British Crunch", 6.0, False, "4x12 Vintage"),
    ("British Stack", 7.0, False, "4x12 Closed Back"),
    ("British Lead", 8.0, False, "4x12 Vintage"),
    ("Blues Combo", 5.0, True, "4x10 Vintage"),
    ("Edge Breakup", 5.5, False, "1x12 Open Back"),
    ("Velvet Overdrive", 6.0, False, "1x12 Closed Back"),
    ("Hot Crunch", 6.5, True, "2x12 Closed Back"),
    ("Modern Crunch", 6.5, False, "4x12 Modern"),
    ("Modern High Gain", 8.0, False, "4x12 Modern"),
    ("Tight Metal", 8.5, False, "4x12 Tight"),
    ("Scooped Metal", 8.5, False, "4x12 Dark"),
    ("Modern Metal", 9.0, False, "4x12 Tight"),
    ("Heavy Rhythm", 8.0, False, "4x12 Closed Back"),
    ("Lead Solo", 7.5, False, "4x12 Warm"),
    ("Singing Lead", 7.0, False, "2x12 Warm"),
    ("Fusion Lead", 6.5, False, "1x12 Modern"),
    ("Funk Clean", 3.0, True, "2x10 Bright"),
    ("Country Twang", 3.5, True, "2x12 Open Back"),
    ("Surf Clean", 3.0, True, "2x10 Vintage"),
    ("Acoustic Simulator", 2.0, False, "1x10 Open Back"),
    ("Bass Clean", 3.0, False, "8x10 Bass"),
    ("Bass Drive", 6.0, False, "4x10 Modern"),
    ("Bass Vintage", 4.5, False, "4x10 Warm"),
    ("Lo-Fi Practice", 5.0, False, "1x10 Ceramic"),
    ("Warm Tube Crunch", 5.5, False, "2x12 Warm"),
    ("Stadium Rock", 7.0, False, "4x12 Alnico"),
    ("Grunge Stack", 8.0, False, "4x12 Dark"),
    ("Doom Stack", 9.0, False, "4x12 Ceramic"),
    ("Punk Stack", 7.5, False, "4x12 Bright"),
    ("Ambient Clean", 2.5, True, "2x12 Modern"),
    ("Thrash Lead", 8.5, False, "4x12 Tight"),
    ("Crystal Lead", 7.0, False, "2x12 Modern"),
]
amps = [Alg(n, AMP_BASE + i + 1, amp_ctrls(g, b), cab=cab(c)) for i, (n, g, b, c) in enumerate(amp_defs)]
amps += [Alg("", CLONE_BASE + 5 + i, [k10("Gain", 5.0), k10("Bass", 5.0), k10("Middle", 5.0), k10("Treble", 5.0), k10("Master", 5.0)], cab=0)
         for i in range(5)]

# CAB ------------------------------------------------------------------------------------
mics = ["Dyn", "Cond", "Ribbon"]
positions = ["Center", "Edge", "Cone", "Angle"]
cabs = [Alg(n, cab(n), [kdb("Level", 0.0), combo("Mic", mics), combo("Position", positions), lowcut(60), highcut(12000)])
        for n in cab_names]
cabs += [Alg("", USER_IR_BASE + i, [kdb("Level", 0.0), lowcut(19), highcut(20001)]) for i in range(15)]

# SND / RTN ------------------------------------------------------------------------------
snd = [Alg("FX Loop Send", 0x00300001, [knob("Send Level", 100, 0, 100, suffix="%", mute=1), combo("Mode", ["Series", "Parallel"])])]
rtn = [Alg("FX Loop Return", 0x00400001, [knob("Return Level", 100, 0, 100, suffix="%", mute=1), kpct("Mix_special", 100), combo("Phase", ["Normal", "Invert"])])]

# NR -------------------------------------------------------------------------------------
NR_BASE = 0x00500000
nr = [
    Alg("Noise Gate", NR_BASE + 1, [kdb("Threshold", -50, -80, 0, 1), kms("Attack", 1, 0, 50), kms("Release", 80, 5, 500)]),
    Alg("Hum Gate", NR_BASE + 2, [kdb("Threshold", -55, -80, 0, 1), kms("Release", 60, 5, 500), combo("Mains", ["50 Hz", "60 Hz"])]),
    Alg("Smart Gate", NR_BASE + 3, [kdb("Threshold", -45, -80, 0, 1), k10("Sensitivity", 5.0), kdb("Depth", -60, -90, 0, 1)]),
]

# EQ -------------------------------------------------------------------------------------
EQ_BASE = 0x00700000
bands6 = ["100Hz", "200Hz", "400Hz", "800Hz", "1.6kHz", "3.2kHz"]
bands7 = ["100Hz", "200Hz", "400Hz", "800Hz", "1.6kHz", "3.2kHz", "6.4kHz"]
eq = [
    Alg("Graphic EQ 6", EQ_BASE + 1, [kdb(b) for b in bands6] + [kdb("Level", 0.0)]),
    Alg("Graphic EQ 7", EQ_BASE + 2, [kdb(b) for b in bands7] + [kdb("Level", 0.0)]),
    Alg("Parametric EQ", EQ_BASE + 3, [khz("Low Freq", 120, 40, 500, 1), kdb("Low Gain"), kq("Low Q", 0.7),
        khz("Mid Freq", 800, 200, 5000, 10), kdb("Mid Gain"), kq("Mid Q", 1.0),
        khz("High Freq", 4000, 1000, 12000, 10), kdb("High Gain"), kq("High Q", 0.7), kdb("Level", 0.0)]),
    Alg("Guitar EQ", EQ_BASE + 4, [kdb("Bass"), kdb("Middle"), kdb("Treble"), kdb("Presence"), lowcut(19), highcut(20001), kdb("Level", 0.0)]),
    Alg("Bass EQ", EQ_BASE + 5, [kdb("Low"), kdb("Low Mid"), kdb("High Mid"), kdb("High"), lowcut(19, 200), kdb("Level", 0.0)]),
]

# MOD ------------------------------------------------------------------------------------
MOD_BASE = 0x00800000
def mod(name, n, extra=None, rate=1.0):
    return Alg(name, MOD_BASE + n, [khz("Rate", rate, 0.1, 10), kpct("Depth", 50)] + (extra or []))
modl = [
    mod("Chorus", 1, [kms("Pre Delay", 8, 1, 30), k10("Tone", 5.0), kpct("Mix", 50)], 0.8),
    mod("Vintage Chorus", 2, [combo("Mode", ["I", "II", "I+II"]), kpct("Mix", 50)], 0.6),
    mod("Tri Chorus", 3, [k10("Tone", 5.0), kpct("Mix", 50)], 0.5),
    mod("Flanger", 4, [kpct("Feedback", 40), kms("Manual", 3, 0.5, 10, 0.1), kpct("Mix", 50)], 0.4),
    mod("Jet Flanger", 5, [kpct("Feedback", 70), kms("Manual", 2, 0.5, 10, 0.1), kpct("Mix", 50)], 0.2),
    mod("Phaser", 6, [kpct("Feedback", 30), combo("Stages", ["4", "8", "12"]), kpct("Mix", 50)], 0.5),
    mod("Script Phaser", 7, [sw("Vintage", 1)], 0.4),
    mod("Vibe", 8, [combo("Mode", ["Chorus", "Vibrato"]), kpct("Mix", 50)], 1.5),
    mod("Tremolo", 9, [combo("Wave", ["Sine", "Tri", "Square"]), kdb("Level", 0.0)], 4.0),
    mod("Vintage Tremolo", 10, [k10("Shape", 5.0), kdb("Level", 0.0)], 5.0),
    mod("Harmonic Tremolo", 11, [k10("Tone", 5.0), kdb("Level", 0.0)], 3.0),
    mod("Rotary", 12, [combo("Speed", ["Slow", "Fast"]), k10("Drive", 2.0), kpct("Mix", 100)], 1.0),
    mod("Vibrato", 13, [sw("Rise", 0), kpct("Mix", 100)], 5.0),
    Alg("Pitch Shifter", MOD_BASE + 14, [knob("Pitch", 12, -24, 24, step=1), knob("Fine", 0, -50, 50, step=1), kpct("Mix_special", 50)]),
    Alg("Octaver", MOD_BASE + 15, [kpct("Octave -1", 60), kpct("Octave -2", 0), kpct("Dry", 80)]),
    Alg("Harmonizer", MOD_BASE + 16, [combo("Key", ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]),
        combo("Scale", ["Major", "Minor"]), combo("Interval", ["-3rd", "+2nd", "+3rd", "+4th", "+5th", "+6th", "+Oct"], 2),
        kpct("Mix_special", 50)]),
    Alg("Detune", MOD_BASE + 17, [knob("Detune", 10, 0, 50, step=1, suffix="ct"), kms("Pre Delay", 10, 0, 50), kpct("Mix", 50)]),
    mod("Ring Modulator", 18, [khz("Frequency", 440, 20, 2000, 1), kpct("Mix", 50)], 0.5),
    Alg("Auto Swell", MOD_BASE + 19, [kms("Attack", 500, 10, 3000), k10("Sensitivity", 5.0), kdb("Level", 0.0)]),
]

# DLY ------------------------------------------------------------------------------------
DLY_BASE = 0x00900000
def dly(name, n, time, extra=None, fb=35, mix=30, hi=20001, lo=19, maxt=2000):
    # Time (ID 0) follows the Sync switch (ID 1) in note values when it is on.
    return Alg(name, DLY_BASE + n, [knob("Time", time, 20, maxt, step=1, suffix="ms" if maxt < 1000 else "", bind=1), sw("Sync", 0, "Power"),
        kpct("Feedback", fb), kpct("Mix", mix), lowcut(lo), highcut(hi)] + (extra or []) + [sw("Trail", 1)], init="Off")
dlyl = [
    dly("Digital Delay", 1, 400),
    dly("Analog Delay", 2, 350, [k10("Modulation", 3.0)], 40, 30, 6000, 19, 1000),
    dly("Tape Echo", 3, 380, [kpct("Wow", 20), k10("Saturation", 4.0)], 40, 30, 8000),
    dly("Ping Pong Delay", 4, 450, [kpct("Spread", 100)]),
    dly("Dual Delay", 5, 300, [knob("Time 2", 450, 20, 2000, step=1), kpct("Feedback 2", 30)]),
    dly("Reverse Delay", 6, 600, None, 30, 40),
    dly("Modulated Delay", 7, 420, [khz("Rate", 0.8, 0.1, 5), kpct("Depth", 30)]),
    dly("Lo-Fi Delay", 8, 320, [knob("Bits", 10, 4, 16, step=1)], 40, 30, 4000),
    dly("Slapback", 9, 110, None, 5, 35, 9000, 19, 300),
    dly("Ducking Delay", 10, 380, [kdb("Ducking", -30, -60, 0, 1)]),
    # added with firmware 1.1.1
    dly("Shimmer Delay", 11, 500, [knob("Pitch", 12, -12, 24, step=1), kpct("Shimmer", 50)], 45, 35),
]

# RVB ------------------------------------------------------------------------------------
RVB_BASE = 0x00A00000
def rvb(name, n, decay, extra=None, mix=30, pre=20):
    return Alg(name, RVB_BASE + n, [knob("Decay", decay, 0.1, 20, step=0.1, suffix="s"), kms("Pre Delay", pre, 0, 200), k10("Tone", 5.0),
        kpct("Mix", mix), lowcut(19), highcut(20001)] + (extra or []) + [sw("Trail", 1)])
rvbl = [
    rvb("Room", 1, 1.2),
    rvb("Small Room", 2, 0.6, None, 25, 5),
    rvb("Hall", 3, 3.0),
    rvb("Plate", 4, 2.5),
    rvb("Spring", 5, 2.0, [k10("Dwell", 5.0)], 30, 0),
    rvb("Church", 6, 5.0, None, 35, 40),
    rvb("Cave", 7, 6.0, None, 35, 60),
    rvb("Modulated Reverb", 8, 4.0, [khz("Rate", 0.5, 0.1, 5), kpct("Depth", 30)]),
    rvb("Shimmer Reverb", 9, 6.0, [knob("Pitch", 12, -12, 24, step=1), kpct("Shimmer", 50)], 40),
    rvb("Ambient Swell", 10, 8.0, [kms("Swell", 600, 10, 3000)], 40),
    # added with firmware 1.1.1
    rvb("Cloud Reverb", 11, 12.0, [kpct("Density", 70), khz("Rate", 0.3, 0.1, 5)], 45),
]

# VOL ------------------------------------------------------------------------------------
vol = [
    Alg("Volume Pedal", 0x00B00001, [slider("Volume", 100, 0, 100, 1, "%"), kpct("Minimum", 0), combo("Curve", ["Linear", "Log", "Fast"], 1)]),
    Alg("Volume Boost", 0x00B00002, [kdb("Level", 0.0, -20, 12), kpct("Range", 100)]),
]

modules = [
    ("FX1", fx + fx_clones(0)),
    ("FX2", fx + fx_clones(5)),
    ("AMP", amps),
    ("SND", snd),
    ("RTN", rtn),
    ("NR", nr),
    ("CAB", cabs),
    ("EQ", eq),
    ("MOD", modl),
    ("DLY", dlyl),
    ("RVB", rvbl),
    ("VOL", vol),
]

out = ['<?xml version="1.0" encoding="UTF-8"?>', "<Algorithms>"]
for m, algs in modules:
    codes = [a.code for a in algs]
    assert len(set(codes)) == len(codes), m
    out.append("  <Module Name=%s>" % quoteattr(m))
    for pos, a in enumerate(algs):
        xml_alg(m, pos, a, out)
    out.append("  </Module>")
out.append("</Algorithms>")
open(sys.argv[1], "w").write("\n".join(out) + "\n")
for m, algs in modules:
    print(m, len(algs))
