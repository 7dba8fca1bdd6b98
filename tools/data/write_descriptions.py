#!/usr/bin/env python3
"""Writes the module descriptions "description_en.xml" (English) and "description.xml"
(Chinese, also read with the Japanese language file) from the algorithm catalogue:
one item per named algorithm of the described modules, ID = the algorithm's code.

usage: write_descriptions.py <algorithm.xml> <output folder>

Run it again whenever algorithm.xml gains, renames or re-codes an algorithm; it stops
with the names it has no description for."""
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

DESCRIBED = ["FX1", "FX2", "AMP", "NR", "RVB", "DLY", "MOD", "EQ", "CAB", "VOL"]

# Effects offered in both FX slots.
FX = {
    "Clean Boost": ("Clean, flat boost to push an amp or lift a solo.", "干净平直的提升，用于推动音箱或突出独奏。"),
    "Treble Boost": ("Bright boost that sharpens a dark amp and adds bite.", "高频提升，让偏暗的音箱更明亮、更有颗粒感。"),
    "Mid Boost": ("Boost around an adjustable mid frequency to cut through the band.", "可调频点的中频提升，让吉他在乐队中更突出。"),
    "Smooth Overdrive": ("Soft, even overdrive with a round top end.", "柔和均匀的过载，高频圆润。"),
    "Warm Overdrive": ("Mid-rich overdrive with a warm, tube-like push.", "中频饱满的过载，带有温暖的电子管推动感。"),
    "Transparent Drive": ("Low-colour drive that keeps the amp's own voice.", "低染色的过载，保留音箱本身的声音。"),
    "Blues Drive": ("Touch-sensitive breakup for blues and roots playing.", "对拨弦力度敏感的轻度失真，适合布鲁斯。"),
    "Crunch Drive": ("Crunchy drive with selectable clipping diodes.", "颗粒感过载，可选削波二极管类型。"),
    "Distortion": ("Classic hard-clipping distortion for rock rhythm.", "经典硬削波失真，适合摇滚节奏。"),
    "High Gain Distortion": ("Saturated distortion for tight metal riffs and leads.", "高增益饱和失真，适合紧致的金属 riff 与独奏。"),
    "Fuzz": ("Thick, woolly fuzz with long sustain.", "厚重毛糙的法兹，延音悠长。"),
    "Octave Fuzz": ("Fuzz with an octave-up ring on the top notes.", "带高八度泛音的法兹。"),
    "Studio Compressor": ("Clean studio compressor for even dynamics.", "干净的录音室压缩，让动态更均匀。"),
    "Optical Compressor": ("Smooth optical-style compression with a natural release.", "光电式压缩，释放自然顺滑。"),
    "Squeeze Compressor": ("Strong squash for country picking and funk.", "强力压缩，适合乡村指弹与放克。"),
    "Limiter": ("Catches peaks and keeps the level under control.", "限制峰值，控制输出电平。"),
    "Auto Wah": ("Wah that sweeps on its own at a set rate.", "按设定速度自动扫频的哇音。"),
    "Touch Wah": ("Wah that follows your picking dynamics.", "随拨弦力度变化的触发哇音。"),
    "Pedal Wah": ("Classic wah for the expression pedal.", "经典哇音，用表情踏板控制。"),
    "Envelope Filter": ("Funky envelope-driven filter sweep.", "包络控制的滤波扫频，放克味十足。"),
    "Low Pass Filter": ("Resonant low-pass filter for dark, synthy tones.", "带谐振的低通滤波，音色偏暗、带合成器感。"),
    "Step Filter": ("Rhythmic stepped filter synced to tempo.", "随速度同步的阶梯式节奏滤波。"),
    "Octave Synth": ("Tracks your notes an octave down for a synth-bass feel.", "跟踪音符并叠加低八度，带合成贝斯感。"),
    "Square Synth": ("Square-wave synth voice from your guitar.", "把吉他变成方波合成器音色。"),
    "Bit Crusher": ("Lo-fi bit and sample-rate reduction.", "降低位深与采样率的低保真效果。"),
    "Slow Attack": ("Fades each note in for violin-like swells.", "让每个音淡入，形成类似提琴的渐强。"),
    "Noise Reducer": ("Reduces hiss and hum in front of the drive.", "在失真前降低底噪与嗡声。"),
    "Tape Saturation": ("Warm tape-style saturation and compression.", "温暖的磁带式饱和与压缩。"),
    "Poly Octave": ("Polyphonic octaves up and down, chords included.", "复音八度效果，和弦也能准确跟踪。"),
    "Harmonic Exciter": ("Adds sparkle and presence to the top end.", "增加高频光泽与临场感。"),
}

AMP = {
    "Pure Clean": ("Wide, uncoloured clean amp with lots of headroom.", "宽广无染色的清音音箱，动态余量充足。"),
    "Jazz Clean": ("Warm, round clean tone for jazz chords.", "温暖圆润的清音，适合爵士和弦。"),
    "Glass Clean": ("Sparkling, glassy clean with a bright top.", "晶莹透亮的清音，高频明亮。"),
    "Bright Clean": ("Clean amp with extra top-end shimmer.", "高频更闪亮的清音音箱。"),
    "Vintage Combo": ("Vintage tube combo that breaks up when pushed.", "复古电子管一体箱，推大后自然破音。"),
    "Boutique Clean": ("Rich, detailed clean with a touch of compression.", "细节丰富的精品清音，带轻微压缩。"),
    "Chime Class A": ("Chiming class A clean with jangly highs.", "A 类清音，高频清脆悦耳。"),
    "Class A Crunch": ("Class A amp pushed into a jangly crunch.", "推入轻度失真的 A 类音箱，清脆有颗粒。"),
    "British Crunch": ("British-style crunch for classic rock rhythm.", "英式颗粒失真，适合经典摇滚节奏。"),
    "British Stack": ("Big British stack with a punchy midrange.", "英式堆叠音箱，中频有力。"),
    "British Lead": ("Hot British lead channel with singing sustain.", "英式高增益独奏通道，延音动听。"),
    "Blues Combo": ("Small combo with a warm, bluesy breakup.", "小型一体箱，温暖的布鲁斯破音。"),
    "Edge Breakup": ("Clean on the edge of breakup, reacts to your touch.", "处于破音边缘的清音，随触弦变化。"),
    "Velvet Overdrive": ("Smooth, creamy overdrive for expressive leads.", "顺滑如奶油的过载，适合表现力强的独奏。"),
    "Hot Crunch": ("Hot-rodded crunch with extra gain.", "改装式高增益颗粒失真。"),
    "Modern Crunch": ("Tight modern crunch for rhythm parts.", "紧致的现代颗粒失真，适合节奏。"),
    "Modern High Gain": ("Modern high-gain amp with tight lows.", "现代高增益音箱，低频紧实。"),
    "Tight Metal": ("Very tight, percussive metal rhythm.", "非常紧致、颗粒分明的金属节奏音色。"),
    "Scooped Metal": ("Scooped mids for classic thrash rhythm.", "中频凹陷，经典鞭挞金属节奏。"),
    "Modern Metal": ("Dense, saturated modern metal tone.", "浓密饱和的现代金属音色。"),
    "Heavy Rhythm": ("Heavy rhythm amp with deep low end.", "低频深厚的重型节奏音箱。"),
    "Lead Solo": ("Lead amp voiced for solos that cut through.", "为独奏调校，穿透力强。"),
    "Singing Lead": ("Smooth lead with long, singing sustain.", "顺滑的独奏音色，延音绵长。"),
    "Fusion Lead": ("Articulate lead for fast fusion lines.", "颗粒清晰的独奏音色，适合快速融合乐句。"),
    "Funk Clean": ("Snappy clean with crisp attack for funk.", "起音清脆的清音，适合放克。"),
    "Country Twang": ("Bright, twangy clean for chicken picking.", "明亮带弹性的清音，适合乡村鸡皮弹法。"),
    "Surf Clean": ("Bright, reverb-friendly clean for surf lines.", "明亮的清音，搭配混响适合冲浪摇滚。"),
    "Acoustic Simulator": ("Makes an electric guitar sound like an acoustic.", "让电吉他发出原声吉他般的声音。"),
    "Bass Clean": ("Clean bass amp with solid low end.", "低频扎实的贝斯清音音箱。"),
    "Bass Drive": ("Growling bass amp with drive.", "带失真的咆哮感贝斯音箱。"),
    "Bass Vintage": ("Warm vintage tube bass amp.", "温暖的复古电子管贝斯音箱。"),
    "Lo-Fi Practice": ("Small practice amp with a lo-fi character.", "小型练习音箱，带低保真特色。"),
    "Warm Tube Crunch": ("Warm tube crunch with soft clipping.", "温暖的电子管颗粒失真，削波柔和。"),
    "Stadium Rock": ("Big, open rock tone for arena-sized chords.", "宽广大气的摇滚音色，适合大场面和弦。"),
    "Grunge Stack": ("Raw, fuzzy stack for grunge riffs.", "粗糙毛糙的堆叠音箱，适合垃圾摇滚。"),
    "Doom Stack": ("Massive low end for slow, heavy doom riffs.", "巨大低频，适合缓慢沉重的厄运金属。"),
    "Punk Stack": ("Aggressive, mid-forward punk crunch.", "中频突出、充满攻击性的朋克失真。"),
    "Ambient Clean": ("Soft, wide clean that pairs with delays and reverbs.", "柔和宽广的清音，适合搭配延迟与混响。"),
    "Thrash Lead": ("Fast, tight lead for thrash solos.", "快速紧致的鞭挞金属独奏音色。"),
    "Crystal Lead": ("Clear, harmonically rich lead tone.", "清澈且泛音丰富的独奏音色。"),
}

NR = {
    "Noise Gate": ("Closes between notes to silence hiss and hum.", "在音符间关闭，消除底噪与嗡声。"),
    "Hum Gate": ("Gate tuned to cut mains hum.", "针对电源嗡声调校的噪声门。"),
    "Smart Gate": ("Gate that follows your playing for natural decays.", "跟随演奏自动调整，衰减自然。"),
}

EQ = {
    "Graphic EQ 6": ("Six-band graphic equaliser.", "六段图示均衡器。"),
    "Graphic EQ 7": ("Seven-band graphic equaliser.", "七段图示均衡器。"),
    "Parametric EQ": ("Parametric equaliser with adjustable frequency and Q.", "可调频点与 Q 值的参量均衡器。"),
    "Guitar EQ": ("Equaliser voiced for guitar frequencies.", "针对吉他频段调校的均衡器。"),
    "Bass EQ": ("Equaliser voiced for bass guitar.", "针对贝斯调校的均衡器。"),
}

MOD = {
    "Chorus": ("Classic chorus that thickens the sound.", "经典合唱，让声音更饱满。"),
    "Vintage Chorus": ("Warm analogue-style chorus.", "温暖的模拟风格合唱。"),
    "Tri Chorus": ("Three-voice chorus for a lush, wide sound.", "三声部合唱，宽广华丽。"),
    "Flanger": ("Sweeping flanger with jet-like movement.", "带喷气机般扫动的镶边。"),
    "Jet Flanger": ("Intense flanger with strong feedback.", "高反馈、效果强烈的镶边。"),
    "Phaser": ("Smooth phase shifter.", "顺滑的相位效果。"),
    "Script Phaser": ("Gentle four-stage vintage phaser.", "柔和的四级复古相位。"),
    "Vibe": ("Throbbing vibe for psychedelic tones.", "起伏的颤动效果，迷幻味十足。"),
    "Tremolo": ("Volume tremolo with adjustable rate and depth.", "可调速度与深度的音量颤音。"),
    "Vintage Tremolo": ("Soft, tube-amp style tremolo.", "柔和的电子管音箱式颤音。"),
    "Harmonic Tremolo": ("Tremolo that alternates lows and highs.", "高低频交替变化的谐波颤音。"),
    "Rotary": ("Rotating speaker simulation.", "旋转扬声器模拟。"),
    "Vibrato": ("Pitch vibrato.", "音高颤音。"),
    "Pitch Shifter": ("Shifts the pitch by a set interval.", "按设定音程移调。"),
    "Octaver": ("Adds octaves below the played note.", "在演奏音下方叠加八度。"),
    "Harmonizer": ("Adds harmonies in a chosen key.", "按所选调性叠加和声。"),
    "Detune": ("Slightly detuned double for a wide sound.", "轻微失谐的叠加，声音更宽。"),
    "Ring Modulator": ("Metallic, bell-like ring modulation.", "金属钟声般的环形调制。"),
    "Auto Swell": ("Automatic volume swells on every note.", "每个音自动渐强。"),
}

DLY = {
    "Digital Delay": ("Clean, accurate digital repeats.", "干净准确的数字延迟。"),
    "Analog Delay": ("Warm, darkening analogue-style repeats.", "温暖、逐渐变暗的模拟风格延迟。"),
    "Tape Echo": ("Tape echo with wow and flutter.", "带抖动与颤动的磁带回声。"),
    "Ping Pong Delay": ("Repeats bounce between left and right.", "回声在左右声道间来回跳动。"),
    "Dual Delay": ("Two delays with separate times.", "两组可分别设定时间的延迟。"),
    "Reverse Delay": ("Repeats played backwards.", "反向播放的回声。"),
    "Modulated Delay": ("Delay with chorus-like modulation on the repeats.", "回声带合唱般调制的延迟。"),
    "Lo-Fi Delay": ("Gritty, filtered lo-fi repeats.", "粗糙、带滤波的低保真延迟。"),
    "Slapback": ("Short single echo for rockabilly and country.", "短促的单次回声，适合山区摇滚与乡村。"),
    "Ducking Delay": ("Repeats duck while you play and swell when you stop.", "演奏时回声自动压低，停下时再浮现。"),
    "Shimmer Delay": ("Delay with octave-up shimmer on the repeats.", "回声带高八度光泽的延迟。"),
}

RVB = {
    "Room": ("Natural room ambience.", "自然的房间氛围。"),
    "Small Room": ("Tight, short room.", "紧凑短促的小房间。"),
    "Hall": ("Large concert hall.", "大型音乐厅。"),
    "Plate": ("Bright studio plate reverb.", "明亮的录音室板式混响。"),
    "Spring": ("Amp-style spring reverb.", "音箱内置式弹簧混响。"),
    "Church": ("Long, spacious church reverb.", "悠长宽广的教堂混响。"),
    "Cave": ("Dark, cavernous reverb.", "幽暗的洞穴混响。"),
    "Modulated Reverb": ("Reverb with a gentle modulated tail.", "尾音带轻微调制的混响。"),
    "Shimmer Reverb": ("Reverb with octave-up shimmer.", "带高八度光泽的混响。"),
    "Ambient Swell": ("Reverb that swells in slowly behind the note.", "在音符后缓慢涌起的混响。"),
    "Cloud Reverb": ("Huge, diffuse ambient reverb.", "巨大弥散的氛围混响。"),
}

VOL = {
    "Volume Pedal": ("Volume control for the expression pedal.", "用表情踏板控制的音量。"),
    "Volume Boost": ("Fixed level boost for solos.", "用于独奏的固定电平提升。"),
}

CAB_CHARACTER = {
    "Open Back": ("open-back cabinet with an airy, spread-out sound", "开背箱体，声音通透开阔"),
    "Closed Back": ("closed-back cabinet with focused, punchy lows", "封闭箱体，低频集中有力"),
    "Vintage": ("cabinet with vintage speakers and a soft top end", "复古扬声器箱体，高频柔和"),
    "Modern": ("cabinet with modern speakers and a tight response", "现代扬声器箱体，响应紧致"),
    "Bright": ("cabinet voiced bright for clarity", "明亮调校的箱体，清晰度高"),
    "Warm": ("cabinet voiced warm with rounded highs", "温暖调校的箱体，高频圆润"),
    "Dark": ("cabinet voiced dark for smooth leads", "偏暗调校的箱体，适合顺滑独奏"),
    "Tight": ("cabinet with a tight, controlled low end", "低频紧实可控的箱体"),
    "Alnico": ("cabinet with alnico speakers and a sweet midrange", "铝镍钴磁体扬声器箱体，中频甜美"),
    "Ceramic": ("cabinet with ceramic speakers and a firm attack", "陶瓷磁体扬声器箱体，起音坚实"),
}


def cab_description(name):
    size, _, character = name.partition(" ")
    if character == "Bass":
        return ("%s bass cabinet with deep, solid lows." % size, "%s 贝斯箱体，低频深沉扎实。" % size)
    en, zh = CAB_CHARACTER[character]
    return ("%s %s." % (size, en), "%s %s。" % (size, zh))


TABLES = {"FX1": FX, "FX2": FX, "AMP": AMP, "NR": NR, "EQ": EQ, "MOD": MOD, "DLY": DLY, "RVB": RVB, "VOL": VOL}


def describe(module, name):
    if module == "CAB":
        return cab_description(name)
    return TABLES[module][name]


def main():
    catalogue, out = sys.argv[1], sys.argv[2]
    root = ET.parse(catalogue).getroot()
    modules = {m.get("Name"): m for m in root}
    docs = {"en": [], "zh": []}
    missing = []
    for module in DESCRIBED:
        items = {"en": [], "zh": []}
        for alg in modules[module]:
            name = alg.get("Name", "")
            if not name:   # user IR and clone slots carry no fixed algorithm
                continue
            try:
                en, zh = describe(module, name)
            except KeyError:
                missing.append("%s/%s" % (module, name))
                continue
            for lang, text in (("en", en), ("zh", zh)):
                items[lang].append('      <Item Name=%s description=%s ID="%s"/>'
                                   % (quoteattr(name), quoteattr(text), alg.get("Code")))
        for lang in docs:
            docs[lang].append('    <Module Name="%s">' % module)
            docs[lang].extend(items[lang])
            docs[lang].append('    </Module>')
    if missing:
        sys.exit("no description for: " + ", ".join(missing))
    for lang, file in (("en", "description_en.xml"), ("zh", "description.xml")):
        text = ['<?xml version="1.0" encoding="UTF-8"?>', "<Descriptions>", "  <Modules>"]
        text += docs[lang] + ["  </Modules>", "</Descriptions>", ""]
        with open(out + "/" + file, "w", encoding="utf-8") as f:
            f.write("\n".join(text))


if __name__ == "__main__":
    main()
