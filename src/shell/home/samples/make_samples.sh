#!/bin/sh
# Makes the built-in sample videos and their posters from fixed synthetic sources, so the same
# tools give the same bytes: make_samples.sh OUTPUT_FOLDER
set -eu
out="$1"
mkdir -p "$out"
tmp="$out/tmp"
mkdir -p "$tmp"
common="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -threads 1"
video="-c:v libx264 -preset medium -crf 30 -pix_fmt yuv420p -x264-params threads=1:sliced-threads=0 -r 30"
audio="-c:a aac -b:a 96k -ac 2 -ar 48000"

make() { # name seconds picture sound
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "$3" -f lavfi -i "$4" -t "$2" $common $video $audio \
        -movflags +faststart "$tmp/$1.mp4"
    mv "$tmp/$1.mp4" "$out/$1.mp4"
}

make coast 6 "color=c=0x2a6f97:s=640x360:r=30,geq=r='if(lt(Y,120),150+Y/2,20+30*sin(X/37+T*2.1)*sin(Y/9-T*3)+200*gt(sin(X/29+Y/6-T*4),0.96))':g='if(lt(Y,120),190+Y/3,80+40*sin(X/23+Y/11+T*1.7)+170*gt(sin(X/29+Y/6-T*4),0.96))':b='if(lt(Y,120),235,140+50*sin(Y/7-T*2.4)+110*gt(sin(X/29+Y/6-T*4),0.96))'" \
    "anoisesrc=color=brown:amplitude=0.35:seed=11:r=48000,volume='0.6+0.4*sin(t*1.3)':eval=frame"
make waterfall 6 "color=c=0x27543a:s=640x360:r=30,geq=r='60+50*gt(abs(X-320),80)*sin(Y/13)+120*lte(abs(X-320),80)*(0.6+0.4*sin(X/3+(Y-T*240)/6))':g='110+60*gt(abs(X-320),80)*sin(X/17+Y/29)+120*lte(abs(X-320),80)*(0.6+0.4*sin(X/3+(Y-T*240)/6))':b='70+150*lte(abs(X-320),80)*(0.6+0.4*sin(X/3+(Y-T*240)/6))'" \
    "anoisesrc=color=pink:amplitude=0.3:seed=5:r=48000"
make earth 10 "color=c=0x061a40:s=640x360:r=30,geq=r='10+200*gt(Y,180+40*sin(X/200))*(0.5+0.5*sin(X/19+T*0.8)*sin(Y/23))':g='30+190*gt(Y,180+40*sin(X/200))*(0.5+0.5*sin(X/19+T*0.8)*sin(Y/23))':b='90+160*gt(Y,180+40*sin(X/200))'" \
    "sine=frequency=55:sample_rate=48000,volume=0.15"
espeak-ng -v en-us -s 150 -w "$tmp/speech.wav" \
    "Welcome to the park. The trails open at sunrise, and close again at sunset." 2>/dev/null
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x6b8e5a:s=640x360:r=30,geq=r='90+40*sin(X/60)':g='120+30*sin(Y/40)':b='80'" \
    -i "$tmp/speech.wav" -filter_complex "[1:a]apad=whole_dur=8,aresample=48000[a]" -map 0:v -map "[a]" -t 8 \
    $common $video $audio -movflags +faststart "$tmp/talk.mp4"
mv "$tmp/talk.mp4" "$out/talk.mp4"

make wildlife 5 "color=c=0x3d5a2a:s=640x360:r=30,geq=r='70+60*sin(X/31+T)*sin(Y/17)+80*lt(hypot(X-200-T*40,Y-220),40)':g='100+60*sin(X/19-T*0.7)+40*lt(hypot(X-200-T*40,Y-220),40)':b='50+30*sin(Y/23)'" \
    "anoisesrc=color=white:amplitude=0.05:seed=3:r=48000"
make valley 5 "color=c=0x5f8f4f:s=640x360:r=30,geq=r='if(lt(Y,140+30*sin(X/90+T*0.2)),170,60+40*sin(X/45))':g='if(lt(Y,140+30*sin(X/90+T*0.2)),200,120+50*sin(X/45+Y/60))':b='if(lt(Y,140+30*sin(X/90+T*0.2)),240,60)'" \
    "anoisesrc=color=pink:amplitude=0.04:seed=8:r=48000"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x2d6a8f:s=360x640:r=30,geq=r='40+40*sin(Y/13-T*6)':g='110+60*lte(abs(X-180),50)*(0.6+0.4*sin(X/3+(Y-T*260)/6))':b='120+120*lte(abs(X-180),50)'" \
    -f lavfi -i "anoisesrc=color=pink:amplitude=0.25:seed=6:r=48000" -t 6 $common $video $audio -movflags +faststart "$tmp/vertical.mp4"
mv "$tmp/vertical.mp4" "$out/vertical.mp4"
# A calm progression of chords: four bars of sine tones over a soft pad.
ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "aevalsrc='0.12*sin(2*PI*(220+55*floor(mod(t,8)/2))*t)+0.08*sin(2*PI*(330+55*floor(mod(t,8)/2))*t)+0.05*sin(2*PI*110*t)':s=48000:d=30" \
    -ac 2 -c:a libmp3lame -b:a 128k $common "$tmp/music.mp3"
mv "$tmp/music.mp3" "$out/music.mp3"
ffmpeg -nostdin -loglevel error -y -ss 1 -i "$out/vertical.mp4" -frames:v 1 -vf "scale=360:640" -q:v 5 $common "$tmp/short.jpg"
mv "$tmp/short.jpg" "$out/short.jpg"
ffmpeg -nostdin -loglevel error -y -ss 2 -i "$out/valley.mp4" -frames:v 1 \
    -vf "scale=640:400:force_original_aspect_ratio=increase,crop=640:400" -q:v 5 $common "$tmp/trip.jpg"
mv "$tmp/trip.jpg" "$out/trip.jpg"

for name in coast waterfall earth talk; do
    ffmpeg -nostdin -loglevel error -y -ss 1 -i "$out/$name.mp4" -frames:v 1 \
        -vf "scale=640:400:force_original_aspect_ratio=increase,crop=640:400" -q:v 5 $common "$tmp/$name.jpg"
    mv "$tmp/$name.jpg" "$out/$name.jpg"
done
rm -rf "$tmp"
