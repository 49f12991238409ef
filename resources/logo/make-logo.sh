#!/usr/bin/env bash
# Draws the header logo (256 x 256 PNG with alpha): a dark disc with an amber ring and a white
# train of alternating half-sine lobes, the shape of the measurement pattern, crossing it.
set -euo pipefail
cd "$(dirname "$0")"

# The lobe train as a polyline: 12 half sines of growing width, alternating in sign.
points=$(python3 - <<'PY'
import math
widths = [7, 10, 12, 14, 16, 8, 12, 28, 32, 24, 16, 21]
total = sum(widths)
x0, span, amp = 40.0, 176.0, 58.0
pts, x, sign = [], 0, 1
for w in widths:
    for k in range(w + 1):
        px = x0 + span * (x + k) / total
        py = 128.0 - sign * amp * math.sin(math.pi * k / w)
        pts.append(f"{px:.2f},{py:.2f}")
    x += w
    sign = -sign
print(" ".join(pts))
PY
)

convert -size 256x256 xc:none \
    -fill '#1c1c1c' -stroke none -draw "circle 128,128 128,6" \
    -fill none -stroke '#f0a020' -strokewidth 10 -draw "circle 128,128 128,16" \
    -fill none -stroke white -strokewidth 7 \
    -draw "stroke-linejoin round stroke-linecap round polyline $points" \
    -define png:color-type=6 -strip PNG32:../logo.png
