#!/usr/bin/env python3
"""Writes the program's three sounds (short tones, 16-bit mono PCM) and its default
background picture. Run from this folder; the background needs ImageMagick's convert."""
import math
import struct
import subprocess
import wave

RATE = 22050


def tone(parts, name):
    frames = bytearray()
    for freq, seconds, decay in parts:
        n = int(RATE * seconds)
        for i in range(n):
            t = i / RATE
            attack = min(1.0, i / (RATE * 0.005))
            envelope = attack * math.exp(-decay * t)
            sample = 0.6 * envelope * (math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t))
            frames += struct.pack('<h', int(max(-1.0, min(1.0, sample)) * 32767 * 0.8))
    with wave.open(name, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


tone([(1046.5, 0.35, 9.0)], 'Ding.Wav')
tone([(659.3, 0.14, 6.0), (523.3, 0.22, 8.0)], 'Error.Wav')
tone([(392.0, 0.16, 4.0), (311.1, 0.16, 4.0), (261.6, 0.35, 5.0)], 'Critical.Wav')
subprocess.run(['convert', '-size', '1280x800', 'gradient:#e9eff5-#a9bdd1', '-quality', '85', 'Back.jpg'],
               check=True)
