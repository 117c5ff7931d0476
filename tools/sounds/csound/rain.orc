; Rain on the bedroom window: a soft wash, single drops striking the glass at random in both
; channels, and a gutter outside that trickles and drips. Stereo, made to loop.
sr = 48000
ksmps = 16
nchnls = 2
0dbfs = 1
seed 7

; The wash of far rain on roofs and leaves. p4 level (dBFS).
instr Wash
  aNoiseL pinkish 1, 0, 0, 0.31
  aNoiseR pinkish 1, 0, 0, 0.67
  kSwell randi 0.25, 0.3
  aL butterbp aNoiseL, 1800, 2600
  aR butterbp aNoiseR, 1700, 2600
  outs aL * (1 + kSwell) * ampdbfs(p4), aR * (1 - kSwell) * ampdbfs(p4)
endin

; Drops on the glass: p5 a second, each a tick that rings the pane near 2.5 .. 6 kHz. p4 level,
; p6 pan of the side (0 left .. 1 right).
instr Drops
  aHit dust2 1, p5
  kPane randh 1700, 13
  aGlass mode aHit, 4200 + kPane, 25
  aTap butterhp aHit, 1500
  aSig = (aGlass * 0.08 + aTap * 0.6) * ampdbfs(p4)
  outs aSig * sqrt(1 - p6), aSig * sqrt(p6)
endin

; The gutter: running water (noise through a wandering band) and slow heavy drips that plink into
; a puddle, slightly left. p4 level, p5 drips a second.
instr Gutter
  aWater rand 1
  kBand randi 500, 2.5
  kFlow randi 0.5, 1.3
  aRun butterbp aWater, 900 + kBand, 220
  aRun = aRun * (0.6 + kFlow)
  aDrip dust 1, p5
  kPitch randh 500, 3
  aPlink mode aDrip, 1300 + kPitch, 60
  aSig = (aRun * 0.5 + aPlink * 0.05) * ampdbfs(p4)
  outs aSig * 0.8, aSig * 0.45
endin
