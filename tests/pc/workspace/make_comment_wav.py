"""Writes a short silent WAV (mono, 16 bit, 8 kHz, half a second) with
Python's own wave module, for a scan's spoken comment.

usage: make_comment_wav.py <file.wav>
"""

import sys
import wave

with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(8000)
    out.writeframes(bytes(2 * 4000))
