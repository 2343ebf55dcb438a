#!/bin/sh
# Makes the pictures of the built-in guides from the sample videos, with fixed settings, so the
# same sources give the same bytes: make_guide_pictures.sh SAMPLE_FOLDER OUTPUT_FOLDER
set -eu
in="$1"
out="$2"
mkdir -p "$out"
tmp="$out/tmp"
mkdir -p "$tmp"
fill="scale=640:400:force_original_aspect_ratio=increase,crop=640:400"

picture() { # name source seconds filter
    ffmpeg -nostdin -loglevel error -y -ss "$3" -i "$in/$2" -frames:v 1 -vf "$4" -q:v 5 \
        -fflags +bitexact -flags:v +bitexact -map_metadata -1 -threads 1 "$tmp/$1.jpg"
    mv "$tmp/$1.jpg" "$out/$1.jpg"
}

picture start coast.mp4 3 "$fill,drawbox=x=0:y=300:w=640:h=100:color=0x1b1f24@0.85:t=fill,drawbox=x=40:y=320:w=180:h=26:color=0x4f8fd6:t=fill,drawbox=x=226:y=320:w=150:h=26:color=0x6fb36f:t=fill,drawbox=x=40:y=354:w=336:h=26:color=0xd6a04f:t=fill"
picture play waterfall.mp4 2 "$fill,drawbox=x=318:y=0:w=4:h=400:color=0xf2f2f2:t=fill"
picture cut wildlife.mp4 2 "$fill,drawbox=x=0:y=0:w=320:h=400:color=black@0.35:t=fill,drawbox=x=318:y=0:w=4:h=400:color=0xe05252:t=fill"
picture export earth.mp4 5 "$fill,drawbox=x=120:y=360:w=400:h=12:color=0x2b2b2b@0.8:t=fill,drawbox=x=120:y=360:w=260:h=12:color=0x4f8fd6:t=fill"
picture captions talk.mp4 2 "$fill,drawbox=x=150:y=320:w=340:h=44:color=black@0.7:t=fill,drawbox=x=170:y=336:w=300:h=12:color=white:t=fill"
picture words talk.mp4 5 "$fill,drawbox=x=40:y=40:w=260:h=320:color=0x1b1f24@0.85:t=fill,drawbox=x=60:y=70:w=90:h=14:color=white:t=fill,drawbox=x=160:y=70:w=110:h=14:color=0xe05252:t=fill,drawbox=x=60:y=100:w=200:h=14:color=white:t=fill,drawbox=x=60:y=130:w=150:h=14:color=white:t=fill"
picture colour waterfall.mp4 4 "$fill,split[a][b];[a]crop=320:400:0:0,eq=saturation=1.7:gamma=1.15[l];[b]crop=320:400:320:0,eq=saturation=0.6[r];[l][r]hstack"
picture vertical vertical.mp4 2 "scale=-2:400,pad=640:400:(ow-iw)/2:0:color=0x1b1f24"
picture effects coast.mp4 2 "$fill,split[a][b];[a]crop=320:400:0:0,gblur=sigma=8[l];[b]crop=320:400:320:0,hue=s=0[r];[l][r]hstack"
picture speed earth.mp4 8 "$fill,tmix=frames=1,drawbox=x=0:y=0:w=640:h=400:color=0x4f8fd6@0.15:t=fill"
picture music valley.mp4 4 "$fill,drawbox=x=0:y=330:w=640:h=70:color=0x1b1f24@0.85:t=fill,drawbox=x=20:y=345:w=600:h=16:color=0x6fb36f:t=fill,drawbox=x=20:y=367:w=600:h=16:color=0xb07fd6:t=fill"
picture volume coast.mp4 5 "$fill,drawbox=x=560:y=60:w=20:h=280:color=0x1b1f24@0.8:t=fill,drawbox=x=560:y=150:w=20:h=190:color=0x6fb36f:t=fill,drawbox=x=592:y=60:w=20:h=280:color=0x1b1f24@0.8:t=fill,drawbox=x=592:y=180:w=20:h=160:color=0x6fb36f:t=fill"
rm -rf "$tmp"
