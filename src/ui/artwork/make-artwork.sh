#!/usr/bin/env bash
# Draws the program's icon and the four pictures of the About window with ImageMagick.
# The results are kept in the repository; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"

cream='#FFFBF0'
aqua='#00FFFF'
ink='#123040'

# Points of a sine curve across a picture: width, height, middle, amplitude, periods.
sine_points() {
  awk -v w="$1" -v mid="$2" -v amp="$3" -v periods="$4" 'BEGIN {
    for (x = 0; x <= w; x += 2)
      printf "%d,%.1f ", x, mid - amp * sin(x / w * periods * 6.283185) * (0.4 + 0.6 * x / w)
  }'
}

# The icon: a cream tag with a note on a rounded aqua square.
convert -size 256x256 gradient:'#2EE6E6-#0A5F73' -alpha set \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 52,52" \) \
  -compose DstIn -composite -compose Over \
  -fill "$cream" -stroke "$ink" -strokewidth 6 \
  -draw "polygon 44,64 160,64 216,128 160,192 44,192" \
  -fill '#1BA8B4' -stroke "$ink" -strokewidth 5 -draw "circle 168,128 180,128" \
  -stroke none -fill "$ink" \
  -draw "ellipse 92,158 22,16 0,360" \
  -draw "rectangle 106,82 116,158" \
  -draw "polygon 116,82 148,100 148,122 116,104" \
  -depth 8 -define png:exclude-chunks=date,time icon-256.png
for size in 128 64 48 32 16; do
  convert icon-256.png -filter Lanczos -resize ${size}x${size} \
    -depth 8 -define png:exclude-chunks=date,time icon-$size.png
done

# Image1: a sound wave over a dusk sky, with the program's name.
convert -size 122x88 gradient:'#0B2545-#13A8A8' \
  -fill none -stroke "$aqua" -strokewidth 1 -draw "polyline $(sine_points 122 40 24 3)" \
  -stroke "$cream" -strokewidth 2 -draw "polyline $(sine_points 122 40 18 2)" \
  -stroke none -fill "$cream" -font DejaVu-Sans-Bold -pointsize 15 \
  -gravity south -annotate +0+6 'Sonivert' \
  -strip -quality 90 about-waves.jpg

# Image2: a turtle walking on sand.
convert -size 122x90 gradient:'#BFE9F2-#E9D8A6' \
  -fill '#C9B27C' -draw "rectangle 0,70 122,90" \
  -fill '#6B8E23' -stroke '#2F4F1F' -strokewidth 2 \
  -draw "ellipse 32,64 8,6 0,360" -draw "ellipse 84,64 8,6 0,360" \
  -draw "ellipse 100,44 12,10 0,360" \
  -fill '#3C8D3C' -draw "ellipse 58,50 36,22 180,360" \
  -draw "line 22,50 94,50" \
  -stroke '#CDE8A0' -strokewidth 1 -fill none \
  -draw "polyline 40,50 46,36 58,32 70,36 76,50" \
  -draw "line 46,36 36,40" -draw "line 70,36 80,40" -draw "line 58,32 58,28" \
  -stroke none -fill '#10240F' -draw "circle 104,41 106,41" \
  -strip -quality 90 about-turtle.jpg

# Image4: equaliser bars in the window's two field colours, on transparency.
bars=""
heights=(30 52 68 44 60 72 38 56 26 48)
for i in "${!heights[@]}"; do
  x=$((4 + i * 12))
  bars+="roundrectangle $x,$((74 - heights[i])) $((x + 8)),74 3,3 "
done
convert -size 125x77 gradient:"$aqua-$cream" -alpha set \
  \( -size 125x77 xc:none -fill white -draw "$bars" \) \
  -compose DstIn -composite -compose Over \
  -fill none -stroke "$ink" -strokewidth 1 -draw "$bars" \
  -depth 8 -define png:exclude-chunks=date,time about-bars.png

# Image3: a record with grooves and an aqua label.
grooves=""
for r in 44 41 38 35 32 29 26 23; do grooves+="circle 61,47 $((61 + r)),47 "; done
convert -size 122x94 gradient:'#2B3036-#15181C' \
  -fill '#0A0A0A' -draw "circle 61,47 108,47" \
  -fill none -stroke '#2A2A2A' -strokewidth 1 -draw "$grooves" \
  -stroke '#5A6470' -draw "arc 21,7 101,87 200,250" \
  -stroke none -fill '#13A8A8' -draw "circle 61,47 77,47" \
  -fill "$cream" -draw "circle 61,47 63,47" \
  -strip -quality 90 about-record.jpg
