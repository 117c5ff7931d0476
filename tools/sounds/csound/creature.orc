; The creature's voice: a throat that moves in pitch and through its vowels, rough and wet, from a
; breathing growl to a shriek. Mono and dry (the game places and reverberates it), but for the far
; cry, which carries its own distance.
sr = 48000
ksmps = 16
nchnls = 1
0dbfs = 1
seed 6661

gaRev init 0

; Formant centres of the vowels a, o, u, e, i (Hz), three per vowel; 0 .. 4 blends between them.
giF1 ftgen 0, 0, 8, -2, 800, 450, 325, 400, 270, 270, 270, 270
giF2 ftgen 0, 0, 8, -2, 1150, 800, 700, 1600, 2300, 2300, 2300, 2300
giF3 ftgen 0, 0, 8, -2, 2900, 2830, 2530, 2700, 3000, 3000, 3000, 3000

; A cry. p4 level (dBFS), p5 p6 p7 pitch at the start, the peak (at p8 of the way) and the end (Hz),
; p9 p10 vowel at the start and the end (0 a .. 4 i), p11 throat size (formants scaled by it),
; p12 roughness (0..1), p13 breath (0..1), p14 reverb send.
instr Cry
  iPeakAt = p3 * p8
  kPitch expseg p5, iPeakAt, p6, p3 - iPeakAt, p7
  kJitter randi 0.04, 23
  kWobble lfo 0.025, 6.5
  kF0 = kPitch * (1 + kJitter + kWobble)
  aEnv expseg 0.001, 0.06, 1, p3 * 0.55, 0.8, p3 * 0.45 - 0.06, 0.001
  ; The folds: a bright pulse, and a fold beating at half the pitch for the growl.
  aFold vco2 0.6, kF0, 2, 0.3
  aSub vco2 0.5, kF0 * 0.5, 2, 0.4
  kRough randh 1, kF0 * 0.33
  aThroat = aFold * (1 - p12 * 0.5 + p12 * 0.5 * kRough) + aSub * p12
  aBreath = rand:a(1) * p13
  aSrc = aThroat + aBreath
  kVowel linseg p9, p3, p10
  kF1 tablei kVowel, giF1
  kF2 tablei kVowel, giF2
  kF3 tablei kVowel, giF3
  aV1 butterbp aSrc, kF1 * p11, 90
  aV2 butterbp aSrc, kF2 * p11, 120
  aV3 butterbp aSrc, kF3 * p11, 200
  aVoice = aV1 * 1.0 + aV2 * 0.7 + aV3 * 0.45
  aVoice = tanh(aVoice * 7) * aEnv * ampdbfs(p4)
  out aVoice * (1 - p14 * 0.6)
  gaRev += aVoice * p14
endin

; A wet breath: air drawn in and pushed out through a clogged throat, with a low growl under the
; breath out and bubbles clicking in it. p4 level, p5 breath in (s), p6 breath out (s), p7 growl
; pitch (Hz), p8 growl (0..1).
instr Breath
  iIn = p5
  iOut = p6
  aIn expseg 0.001, iIn * 0.7, 0.6, iIn * 0.3, 0.001, iOut, 0.001
  aOut expseg 0.001, iIn, 0.001, iOut * 0.15, 1, iOut * 0.85, 0.001
  aAir rand 1
  kIn linseg 500, iIn, 1200
  aHiss butterbp aAir, kIn, 600
  aRasp butterbp aAir, 700, 500
  kPitch expseg p7, iIn + iOut, p7 * 0.8
  kJitter randi 0.06, 17
  aGrowl vco2 0.5, kPitch * (1 + kJitter), 2, 0.25
  aGrowl butterbp aGrowl, 420, 260
  aBubbles dust2 0.8, 55
  aBubbles mode aBubbles, 650 + randh:k(300, 55), 18
  aWet = aBubbles * aOut * 0.25
  aSig = aHiss * aIn * 1.4 + (aRasp * 1.1 + aGrowl * p8) * aOut + aWet
  out tanh(aSig * 1.5) * ampdbfs(p4)
endin

; Distance: a hall's long tail behind the far cry. p4 feedback, p5 damping (Hz).
instr Hall
  aL, aR reverbsc gaRev, gaRev, p4, p5
  out (aL + aR) * 0.5
  clear gaRev
endin
