/*
 * Builds one station's transport stream in memory, together with a truth file of facts about what
 * was put in. GenerateStream checks the options, then the table, video, audio and caption steps
 * queue packets in one shared Multiplexer, each with a due time in seconds of media time. Running
 * the multiplexer gives the stream, from which packets may be dropped before the rest are framed
 * to the requested packet size. Faults chosen in the options are applied along the way, so a step
 * that makes a fault and the truth key that describes it must change together.
 */
#include "stream_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "aac_encoder.h"
#include "caption_track.h"
#include "h264_encoder.h"
#include "multiplexer.h"
#include "psi_tables.h"
#include "station_picture.h"
#include "ts_packets.h"

namespace broadcast {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 15;
constexpr int kAudioRate = 24000;
// The clocks start at 20 s, so that time stamps stepping 12 s back stay positive.
constexpr int64_t kPcrOrigin = 20 * 27000000;   // PCR of the first packet
// This is 1845000 ticks, against 1800000 for the first PCR in the same 90 kHz units.
constexpr int64_t kPtsOrigin = 20 * 90000 + 45000;  // media time 0 is presented 0.5 s after it arrives
constexpr uint16_t kNitPid = 0x0010;
constexpr uint16_t kPatPid = 0x0000;
constexpr uint16_t kTotPid = 0x0014;
constexpr uint16_t kEitPid = 0x0012;
constexpr uint16_t kOneSegEitPid = 0x0027;
// AddTables announces this PID and AddAudio sends on it, both switched by pmtVersionChangeAt.
constexpr uint16_t kMovedAudioPid = 0x1084;
// Follows the rule 0x1FC8 + (service id & 7) for a second service such as 0x0581, one above a
// sample station's own id.
constexpr uint16_t kSecondPmtPid = 0x1FC9;
constexpr uint16_t kSecondVideoPid = 0x1091;

int64_t Pts(double seconds) { return kPtsOrigin + std::llround(seconds * 90000); }

std::string Clock(JstSeconds s) { return FormatJst(s).substr(11); }

// Sync marks: the k-th (k >= 1) falls at k * interval seconds.
constexpr double kBurstSeconds = 0.1;
constexpr double kBurstHz = 1000;

bool IsMarkPicture(int index, double interval) {
  if (interval <= 0 || index == 0) return false;
  const long k = std::lround(index / (interval * kFps));
  return k >= 1 && std::lround(k * interval * kFps) == index;
}

// The burst's sound at sample n as heard (after the encoder's priming).
double MarkSound(int64_t heard, double interval) {
  if (interval <= 0) return 0;
  const double perMark = interval * kAudioRate;
  const int64_t k = static_cast<int64_t>(std::floor(heard / perMark));
  if (k < 1) return 0;
  // Position within the burst of mark k. With an interval of 2 s, mark 1 sounds from sample 48000
  // for 2400 samples, and its sine starts at phase zero.
  const int64_t intoBurst = heard - std::llround(k * perMark);
  if (intoBurst < 0 || intoBurst >= kBurstSeconds * kAudioRate) return 0;
  return 0.5 * std::sin(2 * M_PI * kBurstHz * static_cast<double>(intoBurst) / kAudioRate);
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02x", v);
  return buf;
}

// A negative `from` means the fault is off. The second excludes its end, so 3 covers the table
// rounds from 3.0 to 3.9 s.
bool InSecond(double t, double from) { return from >= 0 && t >= from && t < from + 1; }

// Tables: the PSI and SI sections of the stream, on their own schedule.
void AddTables(Multiplexer& mux, const StationInfo& station, const StreamOptions& o, TruthFile& truth) {
  const ServicePids& pids = station.pids;
  const uint16_t secondService = static_cast<uint16_t>(station.serviceId + 1);
  int totCount = 0;
  auto add = [&](double t, uint16_t pid, Bytes section) {
    if (InSecond(t, o.truncatedSectionsAt)) {
      // Claim more bytes than one packet carries; the next unit start abandons the section.
      unsigned length = (((section[1] & 0x0F) << 8) | section[2]) + kTsPacketSize;
      // The length is the low 12 bits of these two bytes; the upper four bits of the first are
      // flags and must survive. A PAT with two programs goes from 17 to 205.
      section[1] = static_cast<uint8_t>((section[1] & 0xF0) | (length >> 8));
      section[2] = static_cast<uint8_t>(length);
    }
    mux.Add(t, PacketizeSection(pid, section));
  };
  // Each round is a tenth of a second. PAT and PMT go out in every round, the NIT in every fifth,
  // the TOT in every fiftieth, and the EIT in rounds 2, 7, 12 and so on, so that it does not fall
  // due together with the NIT.
  for (int tenth = 0; tenth < o.durationSeconds * 10; ++tenth) {
    const double t = tenth / 10.0;
    if (!o.withoutPat) {
      std::vector<std::pair<uint16_t, uint16_t>> programs{{0, kNitPid}, {station.serviceId, pids.pmt}};
      if (o.secondService) programs.emplace_back(secondService, kSecondPmtPid);
      add(t, kPatPid, PatSection(station.transportStreamId, 0, programs));
    }
    // The new PMT appears in the first round at or after the change, so a change at 2.05 s shows
    // at 2.1 s. The version number rises with it, since receivers use that to notice a changed
    // table.
    bool moved = o.pmtVersionChangeAt >= 0 && t >= o.pmtVersionChangeAt;
    ServicePids now = pids;
    if (moved) now.audio = kMovedAudioPid;
    std::vector<PmtStream> streams = OneSegStreams(now);
    if (o.withoutVideo) streams.erase(streams.begin());  // the video stream comes first
    // The video PID stays the PCR PID even without a video stream, because the multiplexer sends
    // packets with only a PCR there when nothing else carries one.
    add(t, pids.pmt, PmtSection(station.serviceId, moved ? 1 : 0, pids.video, streams));
    // The second service is only announced: its PCR PID is the null PID, and no step here queues
    // packets for its video PID.
    if (o.secondService)
      add(t, kSecondPmtPid, PmtSection(secondService, 0, kNullPid, {{0x02, kSecondVideoPid, {}}}));
    if (tenth % 5 == 0)
      add(t, kNitPid, NitSection(station, 0, o.secondService ? std::vector<uint16_t>{secondService} : std::vector<uint16_t>{}));
    if (tenth % 50 == 0) {
      // `tenth` is a multiple of 50 here, so the integer division is exact and the table and the
      // truth hold the same time.
      JstSeconds clock = o.startTime + tenth / 10;
      add(t, kTotPid, TotSection(clock));
      truth.Set("tot." + std::to_string(totCount) + ".offset_seconds", tenth / 10);
      truth.Set("tot." + std::to_string(totCount) + ".time", FormatJst(clock));
      ++totCount;
    }
    if (tenth % 5 == 2) {
      bool changed = o.eitVersionChangeAt >= 0 && t >= o.eitVersionChangeAt;
      size_t present = changed ? 1 : 0;
      // Past the last event this gives null, which EitPfSection turns into a section without
      // events.
      auto event = [&](size_t i) { return i < station.events.size() ? &station.events[i] : nullptr; };
      // Rounds 2, 12, 22 use the one-segment PID and rounds 7, 17, 27 the other, so each PID gets
      // the present/following pair once a second.
      uint16_t pid = tenth % 10 == 2 ? kOneSegEitPid : kEitPid;
      add(t, pid, EitPfSection(station, changed ? 1 : 0, 0, event(present)));
      add(t, pid, EitPfSection(station, changed ? 1 : 0, 1, event(present + 1)));
    }
  }
  truth.Set("tot.count", totCount);
}

void AddVideo(Multiplexer& mux, const StationInfo& station, int stationIndex, const StreamOptions& o, TruthFile& truth) {
  H264Encoder encoder(kWidth, kHeight, kFps, o.videoBitRate);
  const int frames = o.durationSeconds * kFps;
  static const PictureStyle kStyles[] = {{90, 200}, {200, 90}, {60, 60}, {170, 170}};
  const PictureStyle& style = kStyles[stationIndex % 4];
  Picture picture(kWidth, kHeight);
  int64_t videoPackets = 0, errorPackets = 0, idrCount = 0;
  // -1 stands for "not set yet"; real stamps stay positive even after the step back of 12 s.
  int64_t firstPts = -1;
  // Encode returns a list and Flush may return more, so a picture is timed by its own index and
  // not by the loop counter of the caller.
  auto place = [&](const EncodedPicture& p) {
    const double m = static_cast<double>(p.index) / kFps;
    // The time stamp faults touch only the PTS; the due time below still follows the index. The
    // first repeatedVideoPts pictures share the stamp of media time 0.
    int64_t pts = p.index < o.repeatedVideoPts ? Pts(0) : Pts(m);
    if (o.videoPtsJumpAt >= 0 && m >= o.videoPtsJumpAt) pts -= 12 * 90000;
    // Truncates to a single picture: 2.5 s gives 37.5 and so picture 37. DescribeFaults must
    // truncate in the same way to name the same picture.
    if (o.videoPtsAheadAt >= 0 && p.index == static_cast<int>(o.videoPtsAheadAt * kFps)) pts += 5 * 90000;
    if (firstPts < 0) firstPts = pts;
    idrCount += p.idr;
    Bytes accessUnit = p.accessUnit;
    if (p.index < o.fourByteAudPictures) accessUnit.insert(accessUnit.begin(), 0x00);
    std::vector<TsPacket> packets = PacketizePes(station.pids.video, PesPacket(0xE0, pts, true, false, accessUnit), true, p.idr);
    for (TsPacket& packet : packets) {
      ++videoPackets;
      // Counts packets across the whole video stream and not per picture, so a value of 100 marks
      // the 100th, 200th and so on. The bit set is the transport error indicator of the packet
      // header.
      if (o.transportErrorEvery > 0 && videoPackets % o.transportErrorEvery == 0) {
        packet.bytes[1] |= 0x80;
        ++errorPackets;
      }
    }
    // Spreads the packets over 80 % of the picture period, about 53 of 67 ms, which leaves a gap
    // before the next picture is due.
    mux.Add(m, std::move(packets), 0.8 / kFps);
  };
  for (int i = 0; i < frames; ++i) {
    if (o.syncMarks > 0) {
      const uint8_t luma = IsMarkPicture(i, o.syncMarks) ? 235 : 16;
      picture.FillRect(0, 0, kWidth, kHeight, luma, 128, 128);
    } else {
      PaintStationPicture(picture, station.pictureName, Clock(o.startTime + i / kFps), i, style);
    }
    for (const EncodedPicture& p : encoder.Encode(picture, i)) place(p);
  }
  // Collects the pictures the encoder still holds; without this the end of the video would be
  // missing.
  for (const EncodedPicture& p : encoder.Flush()) place(p);
  truth.Set("stream.video.frames", frames);
  truth.Set("stream.video.idr_frames", idrCount);
  truth.Set("stream.video.first_pts", firstPts);
  truth.Set("stream.video.transport_error_packets", errorPackets);
}

void AddAudio(Multiplexer& mux, const StationInfo& station, const StreamOptions& o, TruthFile& truth) {
  AacEncoder encoder(kAudioRate, o.audioChannels, o.audioBitRate);
  // Widened to 64 bits so that long durations do not overflow, and rounded down to whole frames:
  // 10 s at 1024 samples a frame is 234.375, so 234.
  const int frames = static_cast<int>(static_cast<int64_t>(o.durationSeconds) * kAudioRate / AacEncoder::kFrameSamples);
  const int64_t frameTicks = int64_t{AacEncoder::kFrameSamples} * 90000 / kAudioRate;
  std::vector<Bytes> encoded;
  std::vector<float> samples(AacEncoder::kFrameSamples * o.audioChannels);
  // Runs on across frames, which keeps the tone's phase continuous where one frame meets the next.
  int64_t n = 0;
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < AacEncoder::kFrameSamples; ++i, ++n) {
      // The station's tone, with its octave added for the first tenth of every second.
      double t = static_cast<double>(n) / kAudioRate;
      double v = 0.25 * std::sin(2 * M_PI * station.toneHz * t);
      if (n % kAudioRate < kAudioRate / 10) v += 0.15 * std::sin(4 * M_PI * station.toneHz * t);
      // A sample is heard Delay() samples after it is fed in, so the sound is looked up at that
      // later position. That lines the burst up with its mark picture.
      if (o.syncMarks > 0) v = MarkSound(n + encoder.Delay(), o.syncMarks);
      for (int c = 0; c < o.audioChannels; ++c) samples[i * o.audioChannels + c] = static_cast<float>(v);
    }
    for (Bytes& b : encoder.Encode(samples)) encoded.push_back(std::move(b));
  }
  for (Bytes& b : encoder.Flush()) encoded.push_back(std::move(b));
  // The loop below indexes `encoded` up to `frames`, so fewer would read past the end; surplus
  // frames from the flush are not sent.
  if (encoded.size() < static_cast<size_t>(frames)) throw std::runtime_error("AAC encoder gave fewer frames than fed");

  // The first frame starting at or after the given time: 2 s at 1024 samples a frame is 46.875, so
  // frame 47.
  const int dropFrom = o.audioPtsDropAt >= 0 ? static_cast<int>(std::ceil(o.audioPtsDropAt * kAudioRate / AacEncoder::kFrameSamples)) : -1;
  // At least one, since a step of zero would keep the loop below from ending.
  const int perPes = std::max(1, o.audioFramesPerPes);
  for (int f = 0; f < frames; f += perPes) {
    const double m = static_cast<double>(f) * AacEncoder::kFrameSamples / kAudioRate;
    int64_t pts = kPtsOrigin + f * frameTicks;
    // With one frame per PES packet and dropFrom = 47, frames 47 to 50 get the stamps of frames 44
    // to 47, and frame 51 is back on time. With more frames per packet, the first frame of the
    // packet decides.
    if (dropFrom >= 0 && f >= dropFrom && f < dropFrom + 4) pts -= 3 * frameTicks;
    const bool moved = o.pmtVersionChangeAt >= 0 && m >= o.pmtVersionChangeAt;
    // Chosen by the start time of the PES packet, so its frames all go out on one PID.
    const uint16_t pid = moved ? kMovedAudioPid : station.pids.audio;
    Bytes payload;
    for (int k = f; k < std::min(frames, f + perPes); ++k) {
      payload.insert(payload.end(), encoded[static_cast<size_t>(k)].begin(), encoded[static_cast<size_t>(k)].end());
    }
    // Spaces the packets over half the playing time of the frames they carry.
    mux.Add(m, PacketizePes(pid, PesPacket(0xC0, pts, true, true, payload), false, false), 0.5 * perPes * frameTicks / 90000);
  }
  truth.Set("stream.audio.frames", frames);
  truth.Set("stream.audio.frames_per_pes", perPes);
  truth.Set("stream.audio.first_pts", kPtsOrigin);
}

void AddCaptions(Multiplexer& mux, const StationInfo& station, int stationIndex, const StreamOptions& o, TruthFile& truth) {
  std::vector<CaptionPes> track = o.captionsFrom.empty()
                                      ? SampleCaptions(stationIndex, o.durationSeconds, o.captionStyle)
                                      : ReadCaptionFile(o.captionsFrom, o.captionInterval, o.durationSeconds);
  int statements = 0;
  for (const CaptionPes& c : track) {
    mux.Add(c.time, PacketizePes(station.pids.caption, PesPacket(0xBD, Pts(c.time), true, true, c.pesData), false, false));
    // Other caption data is sent like the rest but gets no "caption.N" entry; only statements are
    // numbered, without gaps.
    if (!c.statement) continue;
    const std::string key = "caption." + std::to_string(statements++);
    truth.Set(key + ".pts", Pts(c.time));
    truth.Set(key + ".text", c.text);
    truth.Set(key + ".sequence", c.sequence);
    std::string colours, drcs;
    for (const std::string& colour : c.colours) colours += (colours.empty() ? "" : ",") + colour;
    for (uint8_t code : c.drcs) drcs += (drcs.empty() ? "" : ",") + Hex(code);
    truth.Set(key + ".colours", colours);
    truth.Set(key + ".drcs", drcs);
    truth.Set(key + ".wait_ms", c.waitMs);
    truth.Set(key + ".units", HexString(c.dataUnits));
  }
  truth.Set("caption.count", statements);
  // Counts the whole track, statements or not, so it can exceed caption.count. The first PTS
  // likewise belongs to the first entry of either kind, or is -1 for an empty track.
  truth.Set("stream.caption.pes_count", static_cast<int64_t>(track.size()));
  truth.Set("stream.caption.first_pts", track.empty() ? -1 : Pts(track.front().time));
}

// Records the station as it is at the start of the stream. A later audio PID is not shown here but
// under "fault.moved_audio_pid".
void DescribeStation(const StationInfo& station, const StreamOptions& o, TruthFile& truth) {
  truth.Set("duration_seconds", o.durationSeconds);
  truth.Set("start_time", FormatJst(o.startTime));
  truth.SetHex("transport_stream_id", station.transportStreamId);
  truth.SetHex("network_id", station.networkId);
  truth.SetHex("service_id", station.serviceId);
  truth.SetHex("pmt_pid", station.pids.pmt);
  truth.SetHex("pcr_pid", station.pids.video);
  if (!o.withoutVideo) {
    truth.SetHex("stream.video.pid", station.pids.video);
    truth.SetHex("stream.video.type", 0x1B);
    truth.Set("stream.video.codec", "h264");
    truth.Set("stream.video.width", kWidth);
    truth.Set("stream.video.height", kHeight);
    truth.Set("stream.video.fps", kFps);
  }
  truth.SetHex("stream.audio.pid", station.pids.audio);
  truth.SetHex("stream.audio.type", 0x0F);
  truth.Set("stream.audio.codec", "aac");
  truth.Set("stream.audio.sample_rate", kAudioRate);
  truth.Set("stream.audio.channels", o.audioChannels);
  truth.SetHex("stream.caption.pid", station.pids.caption);
  truth.SetHex("stream.caption.type", 0x06);
  truth.Set("nit.network_name", station.networkName.decoded());
  truth.Set("nit.network_name_hex", HexString(station.networkName.bytes()));
  truth.Set("nit.ts_name", station.tsName.decoded());
  truth.Set("nit.ts_name_hex", HexString(station.tsName.bytes()));
  truth.Set("nit.remote_key", station.remoteKey);
  truth.Set("nit.uhf_channel", station.uhfChannel);
  truth.Set("nit.frequency_khz", station.FrequencyKHz());
  for (size_t i = 0; i < station.events.size(); ++i) {
    const ProgrammeEvent& e = station.events[i];
    const std::string key = "eit." + std::to_string(i);
    truth.SetHex(key + ".event_id", e.eventId);
    truth.Set(key + ".start", FormatJst(e.start));
    truth.Set(key + ".duration_seconds", e.durationSeconds);
    truth.Set(key + ".title", e.title.decoded());
    truth.Set(key + ".title_hex", HexString(e.title.bytes()));
    truth.Set(key + ".text", e.text.decoded());
    truth.Set(key + ".text_hex", HexString(e.text.bytes()));
  }
  truth.Set("eit.count", static_cast<int64_t>(station.events.size()));
}

// Writes a key only for a fault that is switched on, so a missing key means it was not asked for.
// Times count as on from 0 upwards, since 0 is a valid moment, while counts and shares must be
// above 0.
void DescribeFaults(const StreamOptions& o, TruthFile& truth) {
  auto seconds = [&](const char* key, double v) {
    if (v >= 0) truth.Set(key, std::to_string(v));
  };
  if (o.withoutPat) truth.Set("fault.without_pat", 1);
  seconds("fault.pmt_version_change_at", o.pmtVersionChangeAt);
  if (o.pmtVersionChangeAt >= 0) truth.SetHex("fault.moved_audio_pid", kMovedAudioPid);
  if (o.secondService) {
    truth.SetHex("fault.second_service.pmt_pid", kSecondPmtPid);
    truth.SetHex("fault.second_service.video_pid", kSecondVideoPid);
    truth.SetHex("fault.second_service.video_type", 0x02);
  }
  seconds("fault.video_pts_jump_at", o.videoPtsJumpAt);
  // Repeats the 12 s that AddVideo subtracts; the 5 s and the 3 audio frames below mirror literals
  // in the same way, so change both places.
  if (o.videoPtsJumpAt >= 0) truth.Set("fault.video_pts_jump_seconds", -12);
  if (o.repeatedVideoPts > 0) truth.Set("fault.repeated_video_pts", o.repeatedVideoPts);
  if (o.videoPtsAheadAt >= 0) {
    truth.Set("fault.video_pts_ahead_picture", static_cast<int64_t>(o.videoPtsAheadAt * kFps));
    truth.Set("fault.video_pts_ahead_seconds", 5);
  }
  if (o.packetLoss > 0) truth.Set("fault.packet_loss", std::to_string(o.packetLoss));
  seconds("fault.audio_pts_drop_at", o.audioPtsDropAt);
  if (o.audioPtsDropAt >= 0) truth.Set("fault.audio_pts_drop_frames", 3);
  seconds("fault.eit_version_change_at", o.eitVersionChangeAt);
  seconds("fault.truncated_sections_at", o.truncatedSectionsAt);
  if (o.transportErrorEvery > 0) truth.Set("fault.transport_error_every", o.transportErrorEvery);
  if (o.captionStyle.groupSet) truth.Set("fault.caption_group_b", 1);
  if (o.captionStyle.withTime) truth.Set("fault.caption_with_time", 1);
  if (o.captionStyle.overlongLoop) truth.Set("fault.caption_overlong_loop", 1);
  if (o.fourByteAudPictures > 0) truth.Set("fault.four_byte_aud_pictures", o.fourByteAudPictures);
}

// Packets lost as in weak reception: each with the given chance, the same
// packets for the same stream.
Bytes LosePackets(const Bytes& ts, double share) {
  if (share <= 0) return ts;
  Bytes out;
  uint32_t seed = 4242;
  for (size_t at = 0; at < ts.size(); at += kTsPacketSize) {
    // Steps once for every packet, kept or dropped, so the choice depends only on a packet's
    // position and the share. The unsigned arithmetic wraps by definition.
    seed = seed * 1103515245 + 12345;
    // The draw lies between 0 and 99999; a share of 0.02 drops the packets that draw less than
    // 2000.
    if ((seed >> 8) % 100000 < static_cast<uint32_t>(share * 100000)) continue;
    out.insert(out.end(), ts.begin() + static_cast<std::ptrdiff_t>(at), ts.begin() + static_cast<std::ptrdiff_t>(at + kTsPacketSize));
  }
  return out;
}

// 192-byte packets carry a 4-byte arrival time code before, 204-byte ones 16 parity bytes after.
Bytes Frame(const Bytes& ts, const StreamOptions& o, const Multiplexer& mux) {
  Bytes out;
  // Garbage without a sync byte, the same for the same length.
  uint32_t seed = 12345;
  for (size_t i = 0; i < o.garbagePrefix; ++i) {
    seed = seed * 1103515245 + 12345;
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    out.push_back(b == 0x47 ? 0x46 : b);
  }
  if (o.packetSize == 188) {
    out.insert(out.end(), ts.begin(), ts.end());
    return out;
  }
  for (size_t at = 0, slot = 0; at < ts.size(); at += kTsPacketSize, ++slot) {
    if (o.packetSize == 192) {
      // Keeps the low 30 bits of the 27 MHz clock, leaving the top two bits zero. As the clock
      // starts at 20 s, the stamp first wraps to zero about 19.8 s into the stream.
      uint32_t stamp = static_cast<uint32_t>(mux.PcrOfSlot(static_cast<int64_t>(slot))) & 0x3FFFFFFF;
      out.insert(out.end(), {static_cast<uint8_t>(stamp >> 24), static_cast<uint8_t>(stamp >> 16), static_cast<uint8_t>(stamp >> 8),
                             static_cast<uint8_t>(stamp)});
    }
    out.insert(out.end(), ts.begin() + static_cast<std::ptrdiff_t>(at), ts.begin() + static_cast<std::ptrdiff_t>(at + kTsPacketSize));
    if (o.packetSize == 204) out.insert(out.end(), 16, 0x00);
  }
  return out;
}

}  // namespace

GeneratedStream GenerateStream(const StationInfo& given, int stationIndex, const StreamOptions& o) {
  if (o.durationSeconds < 1) throw std::invalid_argument("a stream lasts at least one second");
  if (o.packetSize != 188 && o.packetSize != 192 && o.packetSize != 204) throw std::invalid_argument("packet size is 188, 192 or 204");
  if (o.audioChannels != 1 && o.audioChannels != 2) throw std::invalid_argument("audio is mono or stereo");
  // Works on a copy, changed before the truth and the tables are made from it, so both show the
  // undefined duration. It applies to event 1, the one that follows the present programme.
  StationInfo station = given;
  if (o.eitUndefinedDuration && station.events.size() > 1) station.events[1].durationSeconds = -1;
  GeneratedStream out;
  TruthFile& truth = out.truth;
  truth.Set("format", "pelko-broadcast-truth 1");
  DescribeStation(station, o, truth);
  Multiplexer mux(o.packetsPerSecond, kPcrOrigin, station.pids.video);
  AddTables(mux, station, o, truth);
  if (!o.withoutVideo) AddVideo(mux, station, stationIndex, o, truth);
  AddAudio(mux, station, o, truth);
  AddCaptions(mux, station, stationIndex, o, truth);
  const int64_t slots = int64_t{o.durationSeconds} * o.packetsPerSecond;
  // Run has already assigned the continuity counters, so each lost packet leaves a gap that a
  // reader can notice.
  Bytes ts = LosePackets(mux.Run(slots), o.packetLoss);
  // Counts the packets left after the loss, without the garbage prefix.
  truth.Set("packets", static_cast<int64_t>(ts.size() / kTsPacketSize));
  truth.Set("packets_per_second", o.packetsPerSecond);
  truth.Set("first_pcr", kPcrOrigin);
  // The overrun is known only after Run. Zero means everything queued fitted into the requested
  // duration.
  truth.Set("loops_cleanly", mux.overrun() == 0 ? 1 : 0);
  truth.Set("packet_size", o.packetSize);
  truth.Set("garbage_prefix", static_cast<int64_t>(o.garbagePrefix));
  DescribeFaults(o, truth);
  out.bytes = Frame(ts, o, mux);
  return out;
}

}  // namespace broadcast
