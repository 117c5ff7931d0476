; The bedroom door: the latch, then the hinge's creak (stick-slip friction exciting the wood) as the
; leaf swings, in the small room. Mono.
sr = 48000
ksmps = 8
nchnls = 1
0dbfs = 1
seed 404

gaRev init 0

; The latch let go: one metal click (the score plays two). p4 level.
instr Latch
  aTick mpulse 1, 0
  aM1 mode aTick, 2600, 60
  aM2 mode aTick, 4100, 80
  aSig = (aM1 + aM2 * 0.6) * 0.3 * ampdbfs(p4)
  out aSig
  gaRev += aSig * 0.3
endin

; The hinge. The rate of slips follows the swing's speed (p5 to p6 to p7 slips a second), each
; slip ringing the hinge pin and the leaf's panels. p4 level.
instr Creak
  kRate expseg p5, p3 * 0.35, p6, p3 * 0.65, p7
  kJitter randi 0.25, 9
  aSlip mpulse 1, 1 / (kRate * (1 + kJitter))
  kGrip randh 0.5, 40
  aSlip = aSlip * (0.6 + kGrip)
  aEnv linseg 0, 0.08, 1, p3 - 0.4, 0.8, 0.32, 0
  aPin1 mode aSlip, 620, 35
  aPin2 mode aSlip, 1370, 45
  aLeaf1 mode aSlip, 230, 12
  aLeaf2 mode aSlip, 2900, 60
  aSig = (aPin1 + aPin2 * 0.8 + aLeaf1 * 0.7 + aLeaf2 * 0.35) * 0.08
  aSig = tanh(aSig * 2) * aEnv * ampdbfs(p4)
  out aSig
  gaRev += aSig * 0.35
endin

; Air moved by the leaf. p4 level.
instr Swoosh
  aNoise rand 1
  aEnv linseg 0, p3 * 0.5, 1, p3 * 0.5, 0
  aAir butterbp aNoise, 350, 300
  out aAir * aEnv * ampdbfs(p4)
endin

; The bedroom around it. p4 feedback, p5 damping.
instr Room
  aL, aR reverbsc gaRev, gaRev, p4, p5
  out (aL + aR) * 0.5
  clear gaRev
endin
