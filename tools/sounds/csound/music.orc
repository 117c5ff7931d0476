; The game's two scores: the menu's lullaby gone wrong (D minor, 60 beats a minute, 16 bars) and
; the chase's driving pulse (128 beats a minute, 16 bars). Each piece is written out by a composer
; instrument that schedules its notes; the score only says which piece to play. Stereo; the tail
; that rings past the loop's end is folded over its start after rendering.
sr = 48000
ksmps = 16
nchnls = 2
0dbfs = 1
seed 1978

gaRevL init 0
gaRevR init 0

opcode Send, 0, aaii
  aL, aR, iDry, iWet xin
  outs aL * iDry, aR * iDry
  gaRevL += aL * iWet
  gaRevR += aR * iWet
endop

opcode Pan, 0, aii
  aSig, iPan, iWet xin
  Send aSig * sqrt(1 - iPan), aSig * sqrt(iPan), 1, iWet
endop

; ---- voices ----------------------------------------------------------------------------------

; A string pad: detuned saws, slow bow. p4 level (dBFS), p5 MIDI note, p6 pan.
instr Pad
  iHz = cpsmidinn(p5)
  aEnv linseg 0, 1.8, 1, p3 - 3.6, 0.85, 1.8, 0
  kVib lfo 0.003, 4.7
  a1 vco2 0.3, iHz * cent(-7) * (1 + kVib)
  a2 vco2 0.3, iHz * cent(6) * (1 - kVib)
  aSig moogladder a1 + a2, 1100, 0.1
  Pan aSig * aEnv * ampdbfs(p4), p6, 0.5
endin

; A music box a little out of true: FM with an inharmonic ratio, the tine dying away. p4 level,
; p5 MIDI note, p6 pan.
instr Box
  iHz = cpsmidinn(p5)
  aEnv expseg 1, p3, 0.001
  kIndex expseg 3, 0.4, 0.6, p3 - 0.4, 0.2
  aMod poscil iHz * 3.51 * kIndex, iHz * 3.51
  aCar poscil 0.5, iHz * 1.003 + aMod
  aBody poscil 0.3, iHz * 0.5
  aClick = rand:a(1) * expseg:a(1, 0.004, 0.001, p3 - 0.004, 0.001) * 0.2
  aSig = (aCar + aBody * aEnv + aClick) * aEnv * ampdbfs(p4)
  Pan aSig, p6, 0.55
endin

; A low drone that breathes. p4 level, p5 MIDI note.
instr Drone
  iHz = cpsmidinn(p5)
  aEnv linseg 0, 3, 1, p3 - 6, 1, 3, 0
  kBreath randi 0.3, 0.2
  a1 poscil 0.5, iHz
  a2 vco2 0.2, iHz * 2.002
  a2 butterlp a2, 400
  aSig = (a1 + a2) * aEnv * (0.8 + kBreath) * ampdbfs(p4)
  Send aSig, aSig, 1, 0.2
endin

; A kick that is felt more than heard. p4 level.
instr Kick
  kPitch expseg 140, 0.06, 48, p3 - 0.06, 40
  aEnv expseg 1, p3, 0.001
  aSig poscil 1, kPitch
  aSig = tanh(aSig * 1.8) * aEnv * ampdbfs(p4)
  Send aSig, aSig, 1, 0.05
endin

; A low drum, a taiko struck hard. p4 level, p5 pan.
instr Drum
  kPitch expseg 110, 0.08, 70, p3 - 0.08, 62
  aEnv expseg 1, p3, 0.001
  aSkin poscil 1, kPitch
  aSlap = butterbp:a(rand:a(1), 300, 400) * expseg:a(1, 0.03, 0.001, p3 - 0.03, 0.001)
  aSig = tanh((aSkin + aSlap * 0.8) * 1.5) * aEnv * ampdbfs(p4)
  Pan aSig, p5, 0.3
endin

; The ostinato: a saw bass with a snapping filter. p4 level, p5 MIDI note.
instr Bass
  iHz = cpsmidinn(p5)
  aEnv expseg 1, p3, 0.01
  kCut expseg 2400, p3, 200
  aSaw vco2 0.6, iHz
  aSub poscil 0.4, iHz * 0.5
  aSig moogladder aSaw, kCut, 0.5
  aSig = tanh((aSig + aSub) * 1.6) * aEnv * ampdbfs(p4)
  Send aSig, aSig, 1, 0.08
endin

; A metallic tick on the off-beats. p4 level, p5 pan.
instr Tick
  aHit mpulse 1, 0
  aM1 mode aHit, 5200, 40
  aM2 mode aHit, 7900, 50
  aNoise = butterhp:a(rand:a(1), 7000) * expseg:a(1, p3, 0.001)
  aSig = (aM1 * 0.05 + aM2 * 0.04 + aNoise * 0.4) * ampdbfs(p4)
  Pan aSig, p5, 0.2
endin

; A brass stab: a cluster blared and cut. p4 level, p5 MIDI note, p6 pan.
instr Stab
  iHz = cpsmidinn(p5)
  aEnv expseg 0.001, 0.03, 1, p3 - 0.03, 0.001
  aSaw vco2 0.5, iHz * expseg:k(cent(-60), 0.05, 1, p3 - 0.05, 1)
  kCut expseg 300, 0.05, 3000, p3 - 0.05, 400
  aSig moogladder aSaw, kCut, 0.3
  Pan tanh(aSig * 2) * aEnv * ampdbfs(p4), p6, 0.4
endin

; High strings trembling, rising in pitch across the piece. p4 level, p5 p6 MIDI notes.
instr Tremolo
  kNote linseg p5, p3, p6
  kHz = cpsmidinn(kNote)
  aEnv linseg 0, 2, 1, p3 - 2.5, 1, 0.5, 0
  kTrem = 0.5 + 0.5 * lfo:k(1, 9.6, 1)
  a1 vco2 0.3, kHz * cent(-6)
  a2 vco2 0.3, kHz * cent(5)
  aSig moogladder a1 + a2, 4000, 0.1
  aSig = aSig * aEnv * kTrem * ampdbfs(p4)
  Send aSig * 0.6, aSig * 0.8, 1, 0.4
endin

; ---- the pieces ------------------------------------------------------------------------------

; The menu: eight two-bar chords under a music-box tune, an A section and a darker B section.
; One beat is one second.
instr MenuTheme
  iChords[] fillarray 50,53,57, 46,50,53, 43,46,50, 45,49,52, 50,53,57, 41,45,48, 51,55,58, 45,49,55
  iTune[] fillarray \
    0,81,1,  1,77,1,  2,76,1,  3,74,2,  6,73,1,  7,74,1,  8,77,2, 10,76,1, 11,74,1, 12,70,3, \
   16,81,1, 17,77,1, 18,76,1, 19,74,2, 22,73,1, 23,76,1, 24,81,2, 26,79,1, 27,76,1, 28,73,4, \
   32,86,2, 34,84,1, 35,81,1, 36,82,3, 40,77,2, 42,79,1, 43,75,1, 44,74,4, \
   48,87,2, 50,86,1, 51,82,1, 52,79,3, 56,77,1, 57,79,1, 58,76,2, 60,73,3
  iBar = 0
  while iBar < 8 do
    iNote = 0
    while iNote < 3 do
      schedule "Pad", iBar * 8, 8.6, -25, iChords[iBar * 3 + iNote], 0.2 + 0.3 * iNote
      iNote += 1
    od
    schedule "Pad", iBar * 8, 8.6, -27, iChords[iBar * 3] - 12, 0.5
    iBar += 1
  od
  iAt = 0
  while iAt < lenarray(iTune) do
    schedule "Box", iTune[iAt], 2.5 + iTune[iAt + 2], -17, iTune[iAt + 1], 0.35 + 0.3 * (iAt % 2)
    iAt += 3
  od
  ; The low D holds all through, and the B section has a second drone a tritone up.
  schedule "Drone", 0, 64, -20, 26
  schedule "Drone", 32, 32, -26, 32
endin

; The chase: a kick on every beat, a sixteenth-note bass, ticks on the off-beats, drums and brass
; stabs marking the bars, and strings climbing over the whole loop.
instr ChaseTheme
  iBeat = 60 / 128
  iRiff[] fillarray 38,38,50,38, 38,41,38,39, 38,38,50,38, 36,37,38,41
  iStabs[] fillarray 50,51,56, 50,51,55, 48,49,54, 46,47,53
  iStep = 0
  while iStep < 16 * 16 do
    iT = iStep * iBeat / 4
    iBar = int(iStep / 16)
    ; The riff climbs a minor third for bars 9 to 12, then comes home.
    iShift = (iBar >= 8 && iBar < 12) ? 3 : 0
    schedule "Bass", iT, iBeat / 4 * 0.95, -14, iRiff[iStep % 16] + iShift
    if iStep % 4 == 0 then
      schedule "Kick", iT, 0.4, -6
    endif
    if iStep % 4 == 2 then
      schedule "Tick", iT, 0.08, -14, 0.3 + 0.4 * ((iStep / 4) % 2)
    endif
    if iStep % 16 == 6 || iStep % 16 == 14 then
      schedule "Drum", iT, 0.6, -9, 0.35
    endif
    if iBar >= 4 && iStep % 16 == 11 then
      schedule "Drum", iT, 0.6, -11, 0.65
    endif
    if iStep % 32 == 0 then
      iChord = (iStep / 32) % 4
      iN = 0
      while iN < 3 do
        schedule "Stab", iT, iBeat * 1.5, -17, iStabs[iChord * 3 + iN] + iShift, 0.25 + 0.25 * iN
        iN += 1
      od
    endif
    iStep += 1
  od
  schedule "Tremolo", 0, 16 * 4 * iBeat, -24, 74, 86
endin

; The hall the music plays in. p4 feedback, p5 damping.
instr Hall
  aL, aR reverbsc gaRevL, gaRevR, p4, p5
  outs aL, aR
  clear gaRevL, gaRevR
endin
