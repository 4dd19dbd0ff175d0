#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "config/layout.h"
#include "config/model.h"
#include "config/values.h"
#include "config_fixture.h"
#include "curves.h"
#include "protocol/protocol.h"
#include "telemetry.h"

namespace {
// Every section and key the model file knows, with values away from the defaults.
const char kFullModel[] =
    "name=Full Test\n"
    "permanent_timer=123456\n"
    "mixermode=Advanced\n"
    "icon=plane.bmp\n"
    "type=plane\n"
    "[radio]\n"
    "protocol=DEVO\n"
    "num_channels=10\n"
    "fixed_id=-5\n"
    "tx_power=30mW\n"
    "\n"
    "[protocol_opts]\n"
    "Telemetry=Off\n"
    "\n"
    "[channel1]\n"
    "reverse=1\n"
    "safetysw=GEAR1\n"
    "safetyval=-100\n"
    "max=120\n"
    "speed=20\n"
    "scalar=90\n"
    "scalar-=80\n"
    "subtrim=-35\n"
    "failsafe=-20\n"
    "min=-110\n"
    "template=expo_dr\n"
    "[mixer]\n"
    "src=AIL\n"
    "dest=Ch1\n"
    "switch=!AIL DR1\n"
    "scalar=-80\n"
    "offset=5\n"
    "usetrim=0\n"
    "muxtype=add\n"
    "curvetype=7point\n"
    "points=-100,-50,-10,0,10,50,100\n"
    "smooth=1\n"
    "[mixer]\n"
    "src=ELE\n"
    "dest=Ch1\n"
    "curvetype=expo\n"
    "points=30,-20\n"
    "\n"
    "[channel3]\n"
    "template=simple\n"
    "[mixer]\n"
    "src=THR\n"
    "dest=Ch3\n"
    "\n"
    "[virtchan2]\n"
    "name=Pitch\n"
    "template=simple\n"
    "[mixer]\n"
    "src=AUX2\n"
    "dest=Virt2\n"
    "muxtype=delay\n"
    "\n"
    "[ppm-in]\n"
    "mode=channel\n"
    "num_channels=6\n"
    "switch=TRN1\n"
    "centerpw=1510\n"
    "deltapw=410\n"
    "map1=Ch3\n"
    "map4=Ch12\n"
    "\n"
    "[trim1]\n"
    "src=LEFT_V\n"
    "pos=TRIMLV+\n"
    "neg=TRIMLV-\n"
    "step=5\n"
    "switch=FMODE\n"
    "value=1,-2,3\n"
    "[trim2]\n"
    "src=Ch5\n"
    "pos=Up\n"
    "neg=Down\n"
    "[swash]\n"
    "type=120\n"
    "ele_inv=1\n"
    "col_inv=1\n"
    "ail_mix=50\n"
    "ele_mix=70\n"
    "col_mix=80\n"
    "[timer1]\n"
    "type=countdown\n"
    "src=THR\n"
    "resetsrc=!HOLD1\n"
    "time=300\n"
    "[timer3]\n"
    "type=permanent\n"
    "val=3600000\n"
    "[telemalarm1]\n"
    "source=Volt2\n"
    "above=1\n"
    "value=110\n"
    "[telemalarm4]\n"
    "source=Temp1\n"
    "value=-5\n"
    "[datalog]\n"
    "switch=GEAR1\n"
    "rate=10 sec\n"
    "source=Timer1\n"
    "source=TelemV1\n"
    "source=THR\n"
    "[safety]\n"
    "Auto=min\n"
    "THR=zero\n"
    "Ch2=max\n"
    "[gui-480x272]\n"
    "Small-box=10,20,Timer2\n"
    "Small-box=10,60,TelemT3\n"
    "Big-box=100,40,Ch3\n"
    "Toggle=200,60,1,2,3,FMODE\n"
    "Toggle=240,60,4,5,0,GEAR\n"
    "Bargraph=0,200,Ch1\n"
    "V-trim=130,75,1\n"
    "H-trim=43,190,2\n"
    "Model=200,100\n"
    "Battery=400,0\n"
    "TxPower=420,0\n"
    "quickpage1=Telemetry monitor\n"
    "quickpage3=Timers\n";

// Adds the radio setup and a default layout to the scratch directory. Tests load as model 5 unless
// they give a number, which is why model5.ini appears in the expected messages.
class ModelFile : public ConfigDir {
   protected:
    void SetUp() override {
        ConfigDir::SetUp();
        // Every radio module fitted, so each protocol loads.
        for (struct mcu_pin &pin : Transmitter.module_enable) pin.port = 0xAAAAAAAA;
        // Without an amplifier the power setting of a file is replaced by full power, and values
        // such as tx_power=30mW would not survive a load.
        Transmitter.module_poweramp = 0x1F;
        Write("layout/default.ini", "name=Default\n[gui-480x272]\nModel=10,10\n");
    }
    // The console is emptied after the file is written and before it is read, so the returned text
    // holds the messages of this load only.
    std::string Load(const std::string &text, int num = 5) {
        Write("models/model" + std::to_string(num) + ".ini", text);
        Console();
        CONFIG_ReadModel(num);
        return Console();
    }
    // The number only chooses the file. Tests save under another number than they loaded, so that
    // a read of the written file cannot be mistaken for a read of the original.
    std::string Save(int num) {
        EXPECT_EQ(CONFIG_WriteModel(num), 1);
        return Read("models/model" + std::to_string(num) + ".ini");
    }
};

TEST_F(ModelFile, FullModelRoundTrips) {
    std::string console = Load(kFullModel);
    EXPECT_EQ(console, "") << "every line of the fixture is valid";
    struct Model first;
    memcpy(&first, &Model, sizeof(Model));
    // Checksum and memcmp cover the whole struct, padding and unused array entries included. A
    // load therefore has to leave every byte in a defined state, not just the fields named in the
    // file.
    u32 crc = Crc(&Model, sizeof(Model));

    std::string written = Save(6);
    Load(written, 6);
    EXPECT_EQ(Crc(&Model, sizeof(Model)), crc) << written;
    EXPECT_EQ(memcmp(&first, &Model, sizeof(Model)), 0);
    EXPECT_EQ(Save(7), written) << "writing again gives identical bytes";
    // The fixture is in the written form: same order, same spelling, no default written.
    EXPECT_EQ(written, kFullModel);

    // The template's display name is read but never written: it leaves no trace in the record.
    Load(std::string("template=Some Template\n") + kFullModel, 6);
    EXPECT_EQ(Crc(&Model, sizeof(Model)), crc);

    // A few fields read as the file says.
    EXPECT_STREQ(first.name, "Full Test");
    EXPECT_STREQ(first.icon, "modelico/plane.bmp");
    // A negative number wraps into the unsigned field: 2^32 - 5 = 0xFFFFFFFB.
    EXPECT_EQ(first.fixed_id, 0xFFFFFFFBu);
    // The lower limit is stored without its sign, so min=-110 becomes 110.
    EXPECT_EQ(first.limits[0].min, 110);
    EXPECT_EQ(first.limits[0].flags, CH_REVERSE | CH_FAILSAFE_EN);
    EXPECT_EQ(first.limits[0].failsafe, -20);
    // The '!' sets bit 0x80 and the rest is the source number; AIL DR1 is source 18.
    EXPECT_EQ(first.mixers[0].sw, 0x80 | 18);
    EXPECT_EQ(first.mixers[0].curve.type, CURVE_7POINT | CURVE_SMOOTH);
    // Destinations count from 0, with the virtual channels after the 12 real ones: Virt2 is 12 + 1
    // = 13.
    EXPECT_EQ(first.mixers[3].dest, 13);
    EXPECT_EQ(first.templates[13], MIXERTEMPLATE_SIMPLE);
    // One byte holds both values: the mode in the top two bits and the channel count in the lower
    // six.
    EXPECT_EQ(first.num_ppmin, (PPM_IN_TRAIN1 << 6) | 6);
    EXPECT_EQ(first.ppm_map[0], 2);
    EXPECT_EQ(first.ppm_map[3], 11);
    EXPECT_EQ(first.trims[0].src, 2);
    EXPECT_EQ(first.trims[0].sw, 25);
    // 5 is 1 + 4, the two bits of ele_inv and col_inv; ail_inv is not in the file.
    EXPECT_EQ(first.swash_invert, 5);
    EXPECT_EQ(first.timer[2].val, 3600000u);
    EXPECT_EQ(first.tx_power, TXPOWER_30mW);
    // Options with named values store the index in the list, and Off is the second entry.
    EXPECT_EQ(first.proto_opts[0], 1);
    EXPECT_EQ(first.telem_alarm[0], 2);
    EXPECT_EQ(first.telem_alarm[3], 4);
    // Bit 0 belongs to telemalarm1, which has above=1. telemalarm4 has no such key and adds no
    // bit.
    EXPECT_EQ(first.telem_flags, 1);
    EXPECT_EQ(first.telem_alarm_val[3], -5);
    EXPECT_EQ(first.datalog.rate, 2);
    EXPECT_EQ(first.datalog.source[0] & 1, 1);
    EXPECT_EQ(first.pagecfg2.elem[1].src, 6 + 6) << "telemetry value 6 as box source";
    // The array is indexed by source number: Auto is 0, THR is 3 and Ch2 is 32 + 1 = 33. The
    // values are 1 for min, 2 for zero and 3 for max.
    EXPECT_EQ(first.safety[0], 1);
    EXPECT_EQ(first.safety[3], 2);
    EXPECT_EQ(first.safety[33], 3);
    EXPECT_EQ(ELEM_TYPE(&first.pagecfg2.elem[3]), ELEM_TOGGLE);
    EXPECT_EQ(first.pagecfg2.elem[3].src, 25);
    EXPECT_STREQ(PAGE_GetName(first.pagecfg2.quickpage[0]), "Telemetry monitor");
    // quickpage2 is not in the file; the gap stays 0 and quickpage3 does not move up.
    EXPECT_EQ(first.pagecfg2.quickpage[1], 0);
    EXPECT_STREQ(PAGE_GetName(first.pagecfg2.quickpage[2]), "Timers");
}

// Every curve type survives load, save, load: the same record and the same bytes,
// and exactly as many points written as the curve uses.
TEST_F(ModelFile, EveryCurveTypeRoundTrips) {
    struct CurveCase {
        const char *type;
        const char *points;  // the line as written, or nullptr for no points line
        const char *smooth;
    };
    const CurveCase cases[] = {
        {"fixed", nullptr, ""},
        {"min/max", "-20", ""},
        {"zero/max", "15", ""},
        {"greater-than-0", "5", ""},
        {"less-than-0", "-5", ""},
        {"absval", "10", ""},
        {"expo", "30,-20", ""},
        {"deadband", "100,50", ""},
        {"3point", "-100,10,100", ""},
        {"5point", "-100,-40,0,40,100", "smooth=1\n"},
        {"7point", "-100,-60,-20,0,20,60,100", ""},
        {"9point", "-100,-75,-50,-25,0,25,50,75,100", "smooth=1\n"},
        {"11point", "-100,-80,-60,-40,-20,0,20,40,60,80,100", ""},
        {"13point", "-100,-90,-70,-50,-30,-10,0,10,30,50,70,90,100", ""},
    };
    for (const CurveCase &c : cases) {
        SCOPED_TRACE(c.type);
        // The mixer block is built exactly as the writer spells it, so the same string serves as
        // input and as the expected output.
        std::string mixer = std::string("[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=") + c.type + "\n";
        if (c.points) mixer += std::string("points=") + c.points + "\n";
        mixer += c.smooth;
        const std::string text =
            "name=Curves\nmixermode=Advanced\n[radio]\nprotocol=None\n"
            "[channel1]\ntemplate=simple\n" +
            mixer;
        EXPECT_EQ(Load(text), "");
        struct Model first;
        memcpy(&first, &Model, sizeof(Model));
        const std::string written = Save(6);
        // The added line end asks for a blank line right after the block. A surplus key, such as
        // smooth=1 for a curve without it, would make the search fail.
        EXPECT_NE(written.find(mixer + "\n"), std::string::npos) << written;
        const size_t at = written.find("points=");
        if (c.points) {
            // The count the writer uses is the count the evaluator uses.
            const std::string line = written.substr(at + 7, written.find('\n', at) - at - 7);
            EXPECT_EQ((unsigned)std::count(line.begin(), line.end(), ',') + 1,
                      CURVE_NumPoints(&first.mixers[0].curve));
        } else {
            EXPECT_EQ(at, std::string::npos) << written;
        }
        // Loading replaces Model, so the comparison is with the copy taken after the first load.
        Load(written, 6);
        EXPECT_EQ(memcmp(&first, &Model, sizeof(Model)), 0);
        EXPECT_EQ(Save(7), written);
    }
}

TEST_F(ModelFile, ModuleWithoutAmplifierUsesFullPower) {
    Transmitter.module_poweramp = 0;
    Load("name=x\n[radio]\nprotocol=DEVO\ntx_power=1mW\n");
    // The 1mW of the file is not kept: a module that cannot change its power is recorded with the
    // full value.
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
}

TEST_F(ModelFile, DefaultsAreLeftOut) {
    Load("name=Bare\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    std::string text = Save(6);
    // Each of these keys or sections would hold just its default here. The search is for plain
    // substrings, so "type=" also rules out muxtype= and curvetype=.
    for (const char *absent : {"scalar=", "offset=", "usetrim", "muxtype", "curvetype", "max=", "step=",
                               "[swash]", "[timer", "[ppm-in]", "[trim", "type=", "num_channels", "fixed_id",
                               "permanent_timer", "[protocol_opts]", "icon="}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
    }
    EXPECT_NE(text.find("[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n\n"), std::string::npos)
        << text;
    // These keys are written even when the file did not give them. The text stops before the power
    // value, which is left open.
    const std::string head = "name=Bare\nmixermode=Advanced\n[radio]\nprotocol=None\ntx_power=";
    EXPECT_EQ(text.substr(0, head.size()), head);
}

// The check runs after the load and looks at the global Model, hence a function instead of a list
// of expected fields.
struct KeyCase {
    const char *text;
    std::function<void()> check;
    const char *console;
};

TEST_F(ModelFile, KeysAndValues) {
    // Two of the cases deal with section numbers. A number one past the last, like channel13, is
    // reported but the file still counts as good, and the key must not land in the last valid
    // entry. Number 0 is an unknown name and fails the file.
    const KeyCase cases[] = {
        {"[channel3]\nmin=-120\n", [] { EXPECT_EQ(Model.limits[2].min, 120); }, ""},
        {"[channel2]\nfailsafe=-20\nfailsafe=Off\n",
         [] {
             // Off clears only the flag; the value set by the line before stays in the record.
             EXPECT_EQ(Model.limits[1].failsafe, -20);
             EXPECT_EQ(Model.limits[1].flags & CH_FAILSAFE_EN, 0);
         },
         ""},
        {"[mixer]\nsrc=!Ch3\n", [] { EXPECT_EQ(Model.mixers[0].src, 0x80 | 34); }, ""},
        {"[mixer]\nsrc=RIGHT_H\n[Mixer2]\nsrc=AIL DR\n[MIXER]\nsrc=rud_dr\n",
         [] {
             // Each src line here starts the next mixer, and the section may carry a suffix, as
             // Mixer2 does. Stick names and older names with a blank or an underscore lead to the
             // same source numbers.
             EXPECT_EQ(Model.mixers[0].src, 1);
             EXPECT_EQ(Model.mixers[1].src, 18);
             EXPECT_EQ(Model.mixers[2].src, 12);
         },
         ""},
        {"[mixer]\nsrc=AIL\npoints=10,20,-30\n",
         [] {
             EXPECT_EQ(Model.mixers[0].curve.points[2], -30);
             // Points that are not given stay 0.
             EXPECT_EQ(Model.mixers[0].curve.points[3], 0);
         },
         ""},
        {"[mixer]\nsrc=AIL\npoints=10, 20\n",
         [] {
             // The list ends at the blank after the comma, so the 20 is lost without a message.
             EXPECT_EQ(Model.mixers[0].curve.points[0], 10);
             EXPECT_EQ(Model.mixers[0].curve.points[1], 0);
         },
         ""},
        {"[mixer]\nsrc=AIL\npoints=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n",
         [] { EXPECT_EQ(Model.mixers[0].curve.points[12], 13); }, ""},
        {"[mixer]\nsrc=AIL\npoints=300,-300,1-2\n",
         [] {
             // Values are limited to -127 and 127. A minus sign counts wherever it stands within
             // the number, so "1-2" is read as the digits 12 with the sign turned: -12.
             EXPECT_EQ(Model.mixers[0].curve.points[0], 127);
             EXPECT_EQ(Model.mixers[0].curve.points[1], -127);
             EXPECT_EQ(Model.mixers[0].curve.points[2], -12);
         },
         ""},
        {"[ppm-in]\nmode=channel\nmap1=Ch3\nmap2=AIL\nmap9=Ch1\n",
         [] {
             // In channel mode an entry is a channel index, Ch3 being 2, and a name that is no
             // channel gives -1. map9 lies past the last entry and is skipped without a message.
             EXPECT_EQ(Model.ppm_map[0], 2);
             EXPECT_EQ(Model.ppm_map[1], -1);
         },
         ""},
        {"[ppm-in]\nmode=stick\nmap1=AIL\n", [] { EXPECT_EQ(Model.ppm_map[0], 1); }, ""},
        {"[channel13]\nmax=1\n[timer5]\ntype=countdown\n[trim11]\nstep=3\n[virtchan11]\nname=x\n[telemalarm7]"
         "\nvalue=1\n",
         [] { EXPECT_EQ(Model.trims[9].step, 1); },
         "channel13: Only 12 channels are supported\ntimer5: Only 4 timers are supported\n"
         "trim11: Only 10 trims are supported\nvirtchan11: Only 10 virtual channels are supported\n"
         "accepted"},
        {"[channel0]\nmax=1\n[timer0]\nsrc=AIL\n[trim0]\nstep=2\n[virtchan0]\nname=x\n[telemalarm0]\nvalue="
         "2\n",
         [] { EXPECT_EQ(Model.limits[0].max, 150); },
         "Unknown Channel: channel0\nUnknown Timer: timer0\nUnknown Trim: trim0\n"
         "Unknown Virtual Channel: virtchan0\nUnknown Telem-alarm: telemalarm0\n"},
        {"[protocol_opts]\nTelemetry=On\n[radio]\nprotocol=frsky\n", [] { EXPECT_EQ(Model.protocol, 12); },
         ""},
        {"name=An extremely long model name here\n",
         [] { EXPECT_STREQ(Model.name, "An extremely long model"); }, ""},
        {"[virtchan1]\nname=LongerThanNine\n", [] { EXPECT_STREQ(Model.virtname[0], "LongerTha"); }, ""},
        // Cut names lose the blank they would end in, so they read back the same after a save.
        {"name=An extremely long mode l\n[virtchan1]\nname=Throttle x\n",
         [] {
             // Names keep 23 and 9 characters. The 23rd character here and the 9th below are
             // blanks, so one more is dropped from each.
             EXPECT_STREQ(Model.name, "An extremely long mode");
             EXPECT_STREQ(Model.virtname[0], "Throttle");
         },
         ""},
        {"[radio]\nfixed_id=4294967295\nnum_channels=300\n",
         [] {
             EXPECT_EQ(Model.fixed_id, 0xFFFFFFFFu);
             // The number is reduced to its low byte instead of being limited: 300 becomes 44.
             EXPECT_EQ(Model.num_channels, 300 & 0xFF);
         },
         ""},
        {"[trim1]\nsrc=LEFT_V\nswitch=NoSuch\nvalue=5\n",
         [] {
             // An unknown switch name gives 0, no switch, without a message, and the following key
             // is still taken.
             EXPECT_EQ(Model.trims[0].sw, 0);
             EXPECT_EQ(Model.trims[0].value[0], 5);
         },
         ""},
        {"[channel1]\nmax=12abc\nspeed=x9\nsubtrim= -7\n",
         [] {
             // A number is read up to its first other character: "12abc" gives 12 and "x9" gives
             // 0. Leading blanks are skipped, as with " -7".
             EXPECT_EQ(Model.limits[0].max, 12);
             EXPECT_EQ(Model.limits[0].speed, 0);
             EXPECT_EQ(Model.limits[0].subtrim, -7);
         },
         ""},
        {"[swash]\ntype=140\nail_inv=0\n", [] { EXPECT_EQ(Model.swash_type, SWASH_TYPE_140); }, ""},
        // Keys, section names and names from lists are matched without regard to case.
        {"NAME=Upper\n[RADIO]\nNum_Channels=9\nProtocol=devo\n[Channel2]\nMAX=120\nTemplate=SIMPLE\n"
         "[MIXER]\nSRC=ail\nDest=ch2\nMuxType=ADD\n[Timer1]\nTYPE=Countdown\nTime=5\n",
         [] {
             EXPECT_STREQ(Model.name, "Upper");
             EXPECT_EQ(Model.num_channels, 9);
             EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
             EXPECT_EQ(Model.limits[1].max, 120);
             EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
             EXPECT_EQ(Model.mixers[0].src, 1);
             EXPECT_EQ(Model.mixers[0].dest, 1);
             EXPECT_EQ(MIXER_MUX(&Model.mixers[0]), MUX_ADD);
             EXPECT_EQ(Model.timer[0].type, TIMER_COUNTDOWN);
             EXPECT_EQ(Model.timer[0].timer, 5);
         },
         ""},
        {"mixermode=Standard\ntype=MULTI\n",
         [] {
             EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
             EXPECT_EQ(Model.type, MODELTYPE_MULTI);
         },
         ""},
    };
    for (const KeyCase &c : cases) {
        std::string console = Load(std::string("name=x\n") + c.text + "[channel1]\ntemplate=simple\n");
        SCOPED_TRACE(c.text);
        c.check();
        // Messages of accepted pairs leave the file good ("accepted" marks those).
        std::string expected = c.console;
        size_t mark = expected.find("accepted");
        // The marker and all after it are not console text and are cut off. A message without the
        // marker has to be followed by the line that reports the file as failed.
        if (mark != std::string::npos) {
            expected.erase(mark);
        } else if (!expected.empty()) {
            expected += "Failed to parse Model file: models/model5.ini\n";
        }
        EXPECT_EQ(console, expected);
    }
}

// An unknown key or section fails the whole file. An unknown name for a protocol, power, source,
// curve, template or type is only reported, and the file still counts as good. Either way the
// lines around the bad one must take effect.
TEST_F(ModelFile, BadInputIsReportedAndTheRestLoads) {
    const struct {
        const char *line;
        const char *message;
        bool accepted;  // reported, but the file still counts as good
    } cases[] = {
        {"bogus=1", "Unknown Section: ''\n", false},
        {"[nosuch]\nk=v", "Unknown Section: 'nosuch'\n", false},
        {"[radio]\nprotocol=NoProto", "Unknown protocol: NoProto\n", true},
        {"[radio]\ntx_power=9W", "Unknown Tx power: 9W\n", true},
        {"[radio]\ncolour=red", "Unknown Radio Key: colour\n", false},
        {"[mixer]\nsrc=Nothing", "mixer: Could not parse Source Nothing\n", true},
        {"[mixer]\nsrc=AIL\nmuxtype=blend", "mixer: Unknown Mux type: blend\n", true},
        {"[mixer]\nsrc=AIL\ncurvetype=wavy", "mixer: Unknown Curve type: wavy\n", true},
        {"[mixer]\nsrc=AIL\nwidth=3", "mixer: Couldn't parse key: width\n", false},
        {"[mixer]\nsrc=AIL\ndest=THR", "mixer: Invalid destination: THR\n", false},
        {"[mixer]\nscalar=50", "mixer: No mixer started for key: scalar\n", false},
        {"[channel1]\ncolour=1", "channel1: Unknown key: colour\n", false},
        {"[channel1]\ntemplate=fancy", "channel1: Unknown template: fancy\n", true},
        {"[trim1]\npos=Sideways", "trim1: Could not parse Button Sideways\n", true},
        {"[trim1]\nwobble=1", "trim1: Unknown trim setting: wobble\n", false},
        {"[swash]\ntype=180", "swash: Unknown swash_type: 180\n", true},
        {"[swash]\ntilt=1", "Unknown Section: 'swash'\n", false},
        {"[timer1]\ntype=sundial", "timer1: Unknown timer type: sundial\n", true},
        {"[safety]\nNoSuch=min", "Unknown Section: 'safety'\n", false},
        {"[safety]\n!THR=min", "Unknown Section: 'safety'\n", false},
        {"[safety]\nTHR=sometimes", "Unknown Section: 'safety'\n", false},
        {"[ppm-in]\nflavour=1", "Unknown Section: 'ppm-in'\n", false},
        {"no separator here", "", false},
        {"[broken", "", false},
        {"icon=../../etc/passwd", "Refused file name: ../../etc/passwd\n", false},
        {"icon=/abs.bmp", "Refused file name: /abs.bmp\n", false},
        {"icon=averyveryverylongname.bmp", "Icon name too long: averyveryverylongname.bmp\n", false},
    };
    for (const auto &c : cases) {
        // The bad line stands between a valid name and further valid sections, so the checks below
        // see both the part before it and the part after it.
        std::string text = std::string("name=Before\n") + c.line +
                           "\n[radio]\nnum_channels=7\n[mixer]\nsrc=THR\n[channel1]\ntemplate=simple\n";
        std::string console = Load(text);
        std::string failed = c.accepted ? "" : "Failed to parse Model file: models/model5.ini\n";
        EXPECT_EQ(console, std::string(c.message) + failed) << c.line;
        EXPECT_STREQ(Model.name, "Before") << c.line;
        EXPECT_EQ(Model.num_channels, 7) << c.line;
        // No case sets an icon; the refused names in particular must leave nothing behind.
        EXPECT_EQ(Model.icon[0], 0) << c.line;
        // The THR mixer has no fixed slot, because some of the cases start a mixer of their own
        // before it. All slots are searched for source 3.
        bool thr = false;
        for (const struct Mixer &m : Model.mixers) thr |= m.src == 3;
        EXPECT_TRUE(thr) << c.line;
    }
}

TEST_F(ModelFile, OverlongLineIsReadInPiecesAndTheRestLoads) {
    std::string points;
    for (int i = 0; i < 70; i++) points += "10,";  // 210 characters: the line is cut after 199
    // With "points=" the line has 217 characters. The first piece still holds 192 characters of
    // the list, or 64 numbers, far more than the 13 the curve can use. The remaining 18 become a
    // line of their own without a separator, which fails the file.
    std::string console = Load(
        "name=Long\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=13point\npoints=" +
        points + "\n[radio]\nnum_channels=7\n");
    EXPECT_EQ(console, "Failed to parse Model file: models/model5.ini\n") << "the second piece has no '='";
    for (int i = 0; i < 13; i++) EXPECT_EQ(Model.mixers[0].curve.points[i], 10) << i;
    EXPECT_EQ(Model.num_channels, 7);
}

TEST_F(ModelFile, MoreMixersThanFitDoNotOverwriteTheLast) {
    std::string text = "name=Many\n[channel1]\ntemplate=simple\n[channel2]\ntemplate=simple\n";
    // The two mixers too many differ from the others in source, destination and scalar, so any of
    // their keys that slipped into the last slot would show up below.
    for (int i = 0; i < NUM_MIXERS + 2; i++) {
        text += "[mixer]\nsrc=" + std::string(i < NUM_MIXERS ? "AIL" : "ELE") + "\ndest=Ch" +
                std::to_string(i < NUM_MIXERS ? 1 : 2) +
                "\nscalar=" + std::to_string(i < NUM_MIXERS ? 50 : 10) + "\n";
    }
    std::string console = Load(text);
    // One message for each surplus mixer, from its src line; the dest and scalar lines that follow
    // are ignored silently. The file still counts as good.
    EXPECT_EQ(console, "mixer: Only 88 mixers are supported\nmixer: Only 88 mixers are supported\n");
    const struct Mixer &last = Model.mixers[NUM_MIXERS - 1];
    EXPECT_EQ(last.src, 1);
    EXPECT_EQ(last.dest, 0);
    EXPECT_EQ(last.scalar, 50);
}

TEST_F(ModelFile, MissingFileGivesNamedDefaultModel) {
    std::string console = Load("", 9);
    std::filesystem::remove("models/model9.ini");
    console = Console();
    // The read fails, but model 9 becomes the current one all the same, with default values and a
    // name made from its number.
    CONFIG_ReadModel(9);
    EXPECT_EQ(Console(), "Failed to parse Model file: models/model9.ini\n");
    EXPECT_STREQ(Model.name, "Model9");
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(Model.limits[4].max, 150);
    EXPECT_EQ(Model.limits[4].servoscale, 100);
    // -1 marks a PPM input that is mapped to nothing; 0 would be the first channel.
    EXPECT_EQ(Model.ppm_map[7], -1);
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 9);
    EXPECT_TRUE(CONFIG_IsModelChanged()) << "the generated name counts as a change";
}

TEST_F(ModelFile, ChangeDetection) {
    Load("name=Same\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // With the file gone, any write would show up as a new file, which is how the test notices an
    // unneeded save.
    std::filesystem::remove("models/model5.ini");
    CONFIG_SaveModelIfNeeded();
    EXPECT_FALSE(std::filesystem::exists("models/model5.ini")) << "unchanged model is not written";

    Model.mixers[0].scalar = 42;
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    // A save makes the current state the new reference, so the next call has nothing to write.
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_NE(Read("models/model5.ini").find("scalar=42"), std::string::npos);
}

// The content comes from models/default.ini, but the model number stays 4. A later save therefore
// goes to model4.ini under the name Model4, and the default file keeps its own text.
TEST_F(ModelFile, ResetLoadsDefaultKeepingTheNumber) {
    Write("models/default.ini", "name=Factory\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n");
    Load("name=Mine\n[mixer]\nsrc=AIL\ndest=Ch1\n", 4);
    CONFIG_ResetModel();
    EXPECT_EQ(CONFIG_GetCurrentModel(), 4);
    EXPECT_STREQ(Model.name, "Model4");
    EXPECT_EQ(Model.mixers[0].src, 3);
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(Read("models/model4.ini").find("name=Model4"), std::string::npos);
    EXPECT_NE(Read("models/default.ini").find("name=Factory"), std::string::npos);
}

TEST_F(ModelFile, FailedSaveKeepsTheOldFile) {
    Load("name=Old\n");
    std::string old = Save(5);
    Model.mixers[0].src = 1;
    strcpy(Model.name, "New");

    Console();
    int result = WithFileSizeLimit(16, [] { return CONFIG_WriteModel(5); });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(Console(), "Couldn't save models/model5.ini: File too large\n");
    EXPECT_EQ(Read("models/model5.ini"), old);
    EXPECT_FALSE(std::filesystem::exists("models/model5.ini.tmp"));
}

TEST_F(ModelFile, UncreatableFileIsReported) {
    std::filesystem::remove_all("models");
    Console();
    EXPECT_EQ(CONFIG_WriteModel(3), 0);
    EXPECT_EQ(Console(),
              "Couldn't open file: models/model3.ini\n"
              "Couldn't save models/model3.ini: No such file or directory\n");
}

TEST_F(ModelFile, TemplateKeepsModelSettings) {
    Write("template/heli_std.ini",
          "template=Heli "
          "Standard\nmixermode=Standard\n[channel6]\nmax=100\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch6\n");
    Load(
        "name=Keep\ntype=heli\n[radio]\nnum_channels=9\n[mixer]\nsrc=AIL\ndest=Ch1\n[channel1]\nmax=90\n"
        "[trim1]\nsrc=AIL\n[swash]\ntype=120\n[virtchan1]\nname=Col\n");
    EXPECT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    EXPECT_STREQ(Model.name, "Keep");
    EXPECT_EQ(Model.num_channels, 9);
    EXPECT_STREQ(Model.virtname[0], "Col");
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    // The model's own mixer is gone; the template's throttle mixer is on the
    // throttle channel, copied for each flight mode of the standard layout.
    EXPECT_EQ(Model.mixers[0].src, 3);
    for (const struct Mixer &m : Model.mixers) {
        if (m.src) {
            EXPECT_EQ(m.src, 3);
        }
    }
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_EQ(Model.limits[5].max, 100);
    EXPECT_EQ(Model.trims[0].src, 0);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_TRUE(CONFIG_IsModelChanged());

    Console();
    EXPECT_EQ(CONFIG_ReadTemplate("missing.ini"), 0);
    EXPECT_EQ(Console(), "Failed to parse Model file: template/missing.ini\n");
    EXPECT_EQ(CONFIG_ReadTemplate("../models/model5.ini"), 0);
    EXPECT_EQ(Console(), "Refused file name: ../models/model5.ini\n");
}

// Each group is an option name, its values and a nullptr; one more nullptr ends the table. A group
// with two different numbers, like -127 and 127, is a range, the others are lists.
const char *const kOpts[] = {"Telemetry", "On", "Off", nullptr, "Freq-Fine", "-127", "127", nullptr, "Rate",
                             "5",         "50", "0",   nullptr, "Span",      "0",    "0",   nullptr, nullptr};

TEST_F(ModelFile, ProtocolOptions) {
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "telemetry", "off"), 1);
    // Lists store the position of the value, Off being 1, while a range stores the number itself,
    // as with -40 below.
    EXPECT_EQ(Model.proto_opts[0], 1);
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "freq-fine", "-40"), 1);
    EXPECT_EQ(Model.proto_opts[1], -40);
    // A third value of 0 makes "Rate" a list; both 0 make "Span" a list.
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "Rate", "50"), 1);
    EXPECT_EQ(Model.proto_opts[2], 1);
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "Span", "0"), 1);
    EXPECT_EQ(Model.proto_opts[3], 0);
    Console();
    // A known option with an unknown value is reported and accepted, and the stored value stays.
    // An unknown option gives 0 without a message, and with no table at all everything is
    // accepted.
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "Telemetry", "Maybe"), 1);
    EXPECT_EQ(Console(), "Unknown protocol option 'Maybe' for 'Telemetry'\n");
    EXPECT_EQ(Model.proto_opts[0], 1);
    EXPECT_EQ(CONFIG_AssignProtoOpt(kOpts, "Nothing", "1"), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(CONFIG_AssignProtoOpt(nullptr, "Anything", "1"), 1);

    char buf[256] = "";
    FILE *fh = fmemopen(buf, sizeof(buf) - 1, "w");
    // Chooses the second value of Span, which is spelled 0 like the first, so the text shows "0"
    // for index 1.
    Model.proto_opts[3] = 1;
    CONFIG_WriteProtoOpts(fh, kOpts);
    fclose(fh);
    EXPECT_STREQ(buf, "[protocol_opts]\nTelemetry=Off\nFreq-Fine=-40\nRate=50\nSpan=0\n\n");
}

TEST_F(ModelFile, ChannelWithDefaultLimitHasNoHeader) {
    Load("name=Plain\n[channel4]\nreverse=1\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch4\n");
    std::string text = Save(6);
    // channel3 has neither a mixer nor settings away from the defaults, so it gets no section at
    // all.
    EXPECT_EQ(text.find("[channel3]"), std::string::npos);
    EXPECT_NE(
        text.find("\n\n[channel4]\nreverse=1\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch4\n\n[datalog]"),
        std::string::npos)
        << text;
}
}  // namespace

namespace {
// Files written in the standard order (elevator, aileron, throttle, rudder,
// gear) ask with automap to be moved to the order of their protocol; the
// move is done once, at reading, and never written back.
TEST_F(ModelFile, AutomapMovesChannelsToTheProtocolOrder) {
    // The elevator carries a reverse and the throttle a limit and another template, so the test
    // can tell whether a channel's settings move together with its mixer.
    const std::string text =
        "name=Mapped\nautomap=1\n[radio]\nprotocol=DSMX\n"
        "[channel1]\nreverse=1\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch1\n"
        "[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\n"
        "[channel3]\nmax=110\ntemplate=expo_dr\n[mixer]\nsrc=THR\ndest=Ch3\n"
        "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n";
    EXPECT_EQ(Load(text), "");
    // DSMX wants throttle, aileron, elevator, rudder.
    auto dest_of = [](int src) {
        // Gives the destination of the first mixer with this source, counted from 0, or -1 if
        // there is none.
        for (const struct Mixer &m : Model.mixers)
            if (m.src == src) return (int)m.dest;
        return -1;
    };
    EXPECT_EQ(dest_of(3), 0) << "throttle";
    EXPECT_EQ(dest_of(1), 1) << "aileron";
    EXPECT_EQ(dest_of(2), 2) << "elevator";
    EXPECT_EQ(dest_of(4), 3) << "rudder";
    EXPECT_EQ(Model.limits[2].flags & CH_REVERSE, CH_REVERSE) << "the elevator's reverse moves with it";
    EXPECT_EQ(Model.limits[0].max, 110) << "and the throttle's limit";
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);

    const u32 crc = Crc(&Model, sizeof(Model));
    std::string written = Save(6);
    // The key must disappear when saving, or the channels, already in their new places, would be
    // moved again at the next load.
    EXPECT_EQ(written.find("automap"), std::string::npos);
    Load(written, 6);
    EXPECT_EQ(Crc(&Model, sizeof(Model)), crc) << "the moved channels read back where they are\n" << written;

    // Without automap nothing moves.
    std::string plain = text;
    // 10 is the length of "automap=1" with its line end.
    plain.erase(plain.find("automap=1\n"), 10);
    Load(plain);
    EXPECT_EQ(dest_of(2), 0);
    EXPECT_EQ(dest_of(3), 2);
}
}  // namespace

namespace {
// Map keys are read in the mode in force at their line; an entry read
// before the mode says "channel" may name no channel, and is then not
// written, so the saved file reads back without a complaint.
TEST_F(ModelFile, PpmMapEntriesWithoutANameAreNotWritten) {
    EXPECT_EQ(Load("name=Trainer\n[ppm-in]\nmap1=Ch12\nmap2=AIL\nmode=channel\nnum_channels=4\nmap3=Ch2\n"),
              "");
    // Read while channel mode is not yet set, so the entry holds a source number: Ch12 is 32 + 11
    // = 43. In channel mode 43 is past the last channel and has no name.
    EXPECT_EQ(Model.ppm_map[0], 43);
    // AIL was stored as source 1. Once the mode is channel, the same 1 means the second channel,
    // which is why it is saved as Ch2 below.
    EXPECT_EQ(Model.ppm_map[1], 1);
    EXPECT_EQ(Model.ppm_map[2], 1);
    std::string text = Save(6);
    EXPECT_NE(text.find("[ppm-in]\nmode=channel\nnum_channels=4\nswitch=None\ncenterpw=1500\ndeltapw=400\n"
                        "map2=Ch2\nmap3=Ch2\n\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Load(text, 6), "");
    // The entry that was left out comes back as -1, unmapped, and a further save gives the same
    // text.
    EXPECT_EQ(Model.ppm_map[0], -1);
    EXPECT_EQ(Save(7), text);
}
}  // namespace

namespace {
// How source names in files are looked up: the source names first, then the
// stick names, then the names older files used.
TEST(ModelSources, NamesSticksAndOldNames) {
    // Channels start at 32, virtual channels follow at 32 + 12 = 44 and PPM inputs at 44 + 10 =
    // 54; '!' adds 0x80. Case does not matter, and a blank may stand for an underscore. "None" is
    // source 0, while an empty or unknown name gives -1, so the two stay distinct.
    const struct {
        const char *text;
        int source;
    } cases[] = {
        {"None", 0},       {"AIL", 1},     {"ail", 1},     {"Ch1", 32},    {"CH12", 43},
        {"Virt1", 44},     {"virt10", 53}, {"PPM1", 54},   {"PPM8", 61},   {"!Ch3", 0x80 | 34},
        {"RIGHT_H", 1},    {"LEFT_V", 2},  {"RIGHT_V", 3}, {"LEFT_H", 4},  {"right h", 1},
        {"!LEFT_V", 0x82}, {"DR", 18},     {"AIL DR", 18}, {"ail_dr", 18}, {"RUD DR", 12},
        {"ELE DR", 15},    {"GEAR", 21},   {"DR0", 17},    {"DR1", 18},    {"!GEAR", 0x80 | 21},
        {"Ch13", -1},      {"Virt11", -1}, {"PPM9", -1},   {"", -1},       {"Nothing", -1},
    };
    for (const auto &c : cases) EXPECT_EQ(CONFIG_FindSource(c.text), c.source) << c.text;
}
// Alarms set up under one protocol's telemetry, then the model moved to a
// protocol without telemetry and saved: the file must load again on a fresh
// start, where the telemetry family is the default one.
TEST_F(ModelFile, AlarmsSavedAfterMovingToAProtocolWithoutTelemetryLoadAgain) {
    Load("name=A\n[radio]\nprotocol=DSMX\n");
    // The names searched for below belong to this family, so the test has no meaning under another
    // one.
    ASSERT_EQ(TELEMETRY_Type(), TELEM_DSM);
    // Telemetry sources are numbered from 1, which leaves 0 free for "not found" and, in an alarm,
    // for "no source".
    auto find = [](const char *name) {
        char buf[32];
        for (int i = 1; i <= TELEMETRY_GetNumTelemSrc(); i++)
            if (strcmp(TELEMETRY_ShortName(buf, (unsigned)i), name) == 0) return i;
        return 0;
    };
    const int fades = find("FadesA"), last = TELEMETRY_GetNumTelemSrc();
    ASSERT_NE(fades, 0);
    Model.telem_alarm[0] = (u8)fades;  // a name only this family has
    Model.telem_alarm[1] = (u8)last;   // past the end of the default family
    Model.telem_alarm_val[1] = 7;
    Model.protocol = PROTOCOL_WK2601;
    // The alarms were set before this switch and keep their old numbers, so the save meets numbers
    // chosen under another family.
    PROTOCOL_Load(1);
    const std::string written = Save(5);
    memset(&Telemetry, 0, sizeof(Telemetry));  // as after power-on
    EXPECT_EQ(Load(written, 5), "") << written;
    EXPECT_EQ(Model.protocol, PROTOCOL_WK2601);
    char buf[32];
    EXPECT_EQ(Model.telem_alarm[0], fades)
        << "kept, under the name the default family gives it: " << TELEMETRY_ShortName(buf, (unsigned)fades);
    EXPECT_EQ(Model.telem_alarm[1], 0) << "no name to save it under: left out";
    // The alarm without a name is already missing from the first file, so nothing more is lost by
    // saving again.
    EXPECT_EQ(Save(6), written) << "saved again, the same file";
}
}  // namespace
