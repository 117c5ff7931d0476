; Somewhere far off: a long wail rising and sinking, heard through a maze of walls.
i "Hall" 0   5.1 0.93 1800
i "Cry"  0.1 2.6 -6  210 470 240 0.45 0 2 0.9 0.4 0.2 0.9
i "Cry"  0.3 2.3 -14 105 235 120 0.45 1 2 0.7 0.8 0.3 0.9
