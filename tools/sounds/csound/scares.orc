; The scares: bowed and brass-like clusters, sub-bass hits, metallic scrapes and reversed swells,
; all sent into one room reverb whose tail closes every sound. Each score plays a few of these.
sr = 48000
ksmps = 16
nchnls = 2
0dbfs = 1
seed 1931

gaRevL init 0
gaRevR init 0

; Sends a stereo pair to the speakers and a share of it to the reverb.
opcode Send, 0, aaii
  aL, aR, iDry, iWet xin
  outs aL * iDry, aR * iDry
  gaRevL += aL * iWet
  gaRevR += aR * iWet
endop

; An envelope that rises in iAtt seconds, holds towards iSustain and dies away in iRel seconds.
opcode Shape, a, iiii
  iAtt, iSustain, iRel, iDur xin
  iHold = max(iDur - iAtt - iRel, 0.001)
  aEnv expseg 0.0001, iAtt, 1, iHold, iSustain, iRel, 0.0001
  xout aEnv
endop

; Bowed strings, sul ponticello: three detuned saws per note, a nervous tremolo and a filter that
; opens with the bow. p4 level (dBFS), p5 pitch (Hz), p6 attack, p7 release, p8 brightness (Hz),
; p9 pan (0 left .. 1 right).
instr Strings
  aEnv Shape p6, 0.6, p7, p3
  kVib lfo 0.004, 5.3 + rnd(0.8)
  kTrem randi 0.35, 11 + rnd(5)
  aSaw1 vco2 0.33, p5 * cent(-9) * (1 + kVib)
  aSaw2 vco2 0.33, p5 * (1 - kVib)
  aSaw3 vco2 0.33, p5 * cent(8) * (1 + kVib)
  kCut expseg 300, p6, p8, p3 - p6, p8 * 0.4
  aTone moogladder aSaw1 + aSaw2 + aSaw3, kCut, 0.25
  aRasp butterbp aSaw2, p5 * 6, p5 * 2
  aSig = (aTone + aRasp * 0.6) * aEnv * (1 + kTrem) * ampdbfs(p4)
  Send aSig * sqrt(1 - p9), aSig * sqrt(p9), 0.8, 0.5
endin

; Brass, cuivré: a saw and a square rising a semitone into the note, the filter blaring open and a
; growl in the lips. p4 level, p5 pitch, p6 attack, p7 release, p8 brightness, p9 pan.
instr Brass
  aEnv Shape p6, 0.7, p7, p3
  kScoop expseg cent(-100), p6 * 1.5, 1, p3 - p6 * 1.5, cent(-30)
  kGrowl randi 0.5, 32
  aSaw vco2 0.5, p5 * kScoop
  aSqr vco2 0.3, p5 * kScoop * 1.003, 10
  kCut expseg 200, p6, p8, p3 - p6, p8 * 0.3
  aTone moogladder aSaw + aSqr, kCut * (1 + kGrowl * 0.3), 0.4
  aSig = tanh(aTone * 2.5) * aEnv * (1 + kGrowl * 0.4) * ampdbfs(p4)
  Send aSig * sqrt(1 - p9), aSig * sqrt(p9), 0.8, 0.45
endin

; A sub-bass hit: a sine falling from p5 to p6 Hz, saturated, with a click of noise on its front.
; p4 level, p7 decay time.
instr SubHit
  kPitch expseg p5, p7 * 0.5, p6, p3 - p7 * 0.5, p6 * 0.9
  aEnv expseg 1, p7, 0.05, p3 - p7, 0.0001
  aSine poscil 1, kPitch
  aClick = rand:a(1) * expseg:a(1, 0.012, 0.0001, p3 - 0.012, 0.0001)
  aClick butterlp aClick, 2500
  aSig = (tanh(aSine * 2.2) * aEnv + aClick * 0.5) * ampdbfs(p4)
  Send aSig, aSig, 1, 0.25
endin

; A metallic scrape: noise rubbed through the inharmonic modes of a steel plate, the pressure
; catching and slipping, the plate bending in pitch. p4 level, p5 lowest mode (Hz), p6 attack,
; p7 release, p8 bend (ratio at the end), p9 pan.
instr Scrape
  aEnv Shape p6, 0.5, p7, p3
  kCatch randh 1, 38
  kBend expseg 1, p3, p8
  aRub = rand:a(1) * (0.4 + abs(kCatch))
  aM1 mode aRub, p5 * kBend, 90
  aM2 mode aRub, p5 * 2.32 * kBend, 120
  aM3 mode aRub, p5 * 4.25 * kBend, 140
  aM4 mode aRub, p5 * 6.63 * kBend, 160
  aM5 mode aRub, p5 * 9.38 * kBend, 180
  aSig = (aM1 + aM2 * 0.8 + aM3 * 0.6 + aM4 * 0.45 + aM5 * 0.3) * 0.05
  aSig = tanh(aSig) * aEnv * ampdbfs(p4)
  Send aSig * sqrt(1 - p9), aSig * sqrt(p9), 0.7, 0.6
endin

; A reversed swell: a cluster of noise bands whose energy grows as a reverb tail played backwards
; and stops dead at the note's end. p4 level, p5 centre (Hz), p6 spread (ratio).
instr Swell
  aEnv expseg 0.0001, p3 * 0.92, 1, p3 * 0.08, 1
  aCut linseg 1, p3 - 0.004, 1, 0.004, 0
  aNoise rand 1
  kRise expseg 0.5, p3, 1
  aB1 butterbp aNoise, p5 * kRise, p5 * 0.08
  aB2 butterbp aNoise, p5 * p6 * kRise, p5 * 0.1
  aB3 butterbp aNoise, p5 / p6 * kRise, p5 * 0.06
  aTone vco2 0.2, p5 * 0.25 * kRise
  aSig = (aB1 + aB2 + aB3) * 2.5 + aTone
  aSig = aSig * aEnv * aCut * ampdbfs(p4)
  aL delay aSig, 0.011
  Send aL, aSig, 1, 0.05
endin

; The room: the tail every scare ends in. p4 feedback, p5 damping (Hz).
instr Room
  aL, aR reverbsc gaRevL, gaRevR, p4, p5
  outs aL, aR
  clear gaRevL, gaRevR
endin
