; Human breath, close to the listener: air drawn in through the mouth (a narrow, high hiss), pushed
; out (lower, with a little voice in it), shaking when afraid. Mono.
sr = 48000
ksmps = 16
nchnls = 1
0dbfs = 1
seed 2203

; One breath in or out. p4 level (dBFS), p5 1 for in and 0 for out, p6 shake (0..1), p7 voice
; (0..1, the hum of the folds on a breath out), p8 pitch of that hum (Hz).
instr Breath
  aEnv expseg 0.001, p3 * 0.3, 1, p3 * 0.5, 0.7, p3 * 0.2, 0.001
  kShake = 1 + p6 * randi:k(0.6, 13)
  aAir rand 1
  iCentre = p5 == 1 ? 1900 : 900
  kMouth randi 0.15, 3
  aHiss butterbp aAir, iCentre * (1 + kMouth), iCentre * 0.8
  aChest butterbp aAir, 450, 300
  aFold vco2 0.3, p8 * (1 + randi:k(0.03, 7)), 2, 0.35
  aFold butterbp aFold, 700, 500
  aSig = aHiss + aChest * 0.5 * (1 - p5) + aFold * p7 * (1 - p5)
  out aSig * aEnv * kShake * ampdbfs(p4)
endin

; A low growl under a breath: what is on the line is not quite human. p4 level, p5 pitch (Hz).
instr Growl
  aEnv linseg 0, p3 * 0.3, 1, p3 * 0.7, 0
  aFold vco2 0.5, p5 * (1 + randi:k(0.08, 19)), 2, 0.2
  aSub vco2 0.4, p5 * 0.5, 2, 0.3
  aSig butterbp aFold + aSub, 600, 400
  out tanh(aSig * 3) * aEnv * ampdbfs(p4)
endin
