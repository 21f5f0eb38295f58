#include "psi_tables.h"

#include <stdexcept>

#include "crc.h"

namespace broadcast {

namespace {

// Long-form section header up to last_section_number. `siTable` sets the reserved-future-use bit
// that ARIB service information tables carry (PAT and PMT keep it 0).
ByteWriter LongSectionHeader(uint8_t tableId, bool siTable, uint16_t extension, int version, int sectionNumber,
                             int lastSectionNumber) {
  ByteWriter w;
  w.u8(tableId);
  w.u16(siTable ? 0xF000 : 0xB000);  // syntax indicator, reserved bits; length patched later
  w.u16(extension);
  w.u8(0xC0 | ((version & 0x1F) << 1) | 1);  // current_next_indicator = 1
  w.u8(sectionNumber);
  w.u8(lastSectionNumber);
  return w;
}

void Descriptor(ByteWriter& w, uint8_t tag, const Bytes& body) {
  if (body.size() > 255) throw std::length_error("descriptor longer than 255 bytes");
  w.u8(tag);
  w.u8(static_cast<unsigned>(body.size()));
  w.bytes(body);
}

Bytes Finish(ByteWriter& w) {
  Bytes section = w.take();
  FinishSection(section);
  return section;
}

}  // namespace

void FinishSection(Bytes& section) {
  size_t length = section.size() - 3 + 4;
  if (length > 1021) throw std::length_error("section longer than 1024 bytes");
  section[1] = static_cast<uint8_t>((section[1] & 0xF0) | (length >> 8));
  section[2] = static_cast<uint8_t>(length);
  uint32_t crc = Crc32Mpeg2(section.data(), section.size());
  for (int shift = 24; shift >= 0; shift -= 8) section.push_back(static_cast<uint8_t>(crc >> shift));
}

std::vector<PmtStream> OneSegStreams(const ServicePids& pids) {
  auto streamIdentifier = [](uint8_t tag) {
    ByteWriter w;
    Descriptor(w, 0x52, {tag});
    return w.take();
  };
  ByteWriter caption;
  Descriptor(caption, 0x52, {kCaptionComponentTag});
  // data_component_id 0x0008 (ARIB captions); additional_arib_caption_info: DMF 0011 (shown
  // automatically on reception), reserved 11, timing 01 (synchronised with the programme).
  Descriptor(caption, 0xFD, {0x00, 0x08, 0x3D});
  return {
      {0x1B, pids.video, streamIdentifier(kVideoComponentTag)},
      {0x0F, pids.audio, streamIdentifier(kAudioComponentTag)},
      {0x06, pids.caption, caption.take()},
  };
}

Bytes PatSection(uint16_t transportStreamId, int version, const std::vector<std::pair<uint16_t, uint16_t>>& programs) {
  ByteWriter w = LongSectionHeader(0x00, false, transportStreamId, version, 0, 0);
  for (auto [number, pid] : programs) {
    w.u16(number);
    w.u16(0xE000 | pid);
  }
  return Finish(w);
}

Bytes PmtSection(uint16_t programNumber, int version, uint16_t pcrPid, const std::vector<PmtStream>& streams) {
  ByteWriter w = LongSectionHeader(0x02, false, programNumber, version, 0, 0);
  w.u16(0xE000 | pcrPid);
  w.u16(0xF000);  // no program descriptors
  for (const PmtStream& s : streams) {
    w.u8(s.streamType);
    w.u16(0xE000 | s.pid);
    w.u16(0xF000 | static_cast<unsigned>(s.descriptors.size()));
    w.bytes(s.descriptors);
  }
  return Finish(w);
}

Bytes NitSection(const StationInfo& station, int version, const std::vector<uint16_t>& extraServices) {
  ByteWriter w = LongSectionHeader(0x40, true, station.networkId, version, 0, 0);
  ByteWriter network;
  Descriptor(network, 0x40, station.networkName.bytes());
  w.u16(0xF000 | static_cast<unsigned>(network.size()));
  w.bytes(network.data());

  ByteWriter ts;
  // TS information: remote-control key, TS name, and one transmission type (the partial-reception
  // layer) that carries the one-segment service.
  Bytes tsInfo{station.remoteKey};
  const Bytes& name = station.tsName.bytes();
  if (name.size() > 63) throw std::length_error("TS name longer than 63 bytes");
  tsInfo.push_back(static_cast<uint8_t>((name.size() << 2) | 1));
  tsInfo.insert(tsInfo.end(), name.begin(), name.end());
  tsInfo.insert(tsInfo.end(), {0xAF, 0x01, static_cast<uint8_t>(station.serviceId >> 8), static_cast<uint8_t>(station.serviceId)});
  Descriptor(ts, 0xCD, tsInfo);
  // Service list: the one-segment services (service type 0xC0).
  std::vector<uint16_t> ids{station.serviceId};
  ids.insert(ids.end(), extraServices.begin(), extraServices.end());
  Bytes services;
  for (uint16_t id : ids) services.insert(services.end(), {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0xC0});
  Descriptor(ts, 0x41, services);
  // Partial reception: the service is receivable on the centre segment.
  Descriptor(ts, 0xFB, {static_cast<uint8_t>(station.serviceId >> 8), static_cast<uint8_t>(station.serviceId)});
  // Terrestrial delivery system: area code 0, guard interval 1/8, mode 3, frequency in 1/7 MHz.
  unsigned frequency = static_cast<unsigned>(station.FrequencyKHz() * 7 / 1000);
  Descriptor(ts, 0xFA, {0x00, 0x0E, static_cast<uint8_t>(frequency >> 8), static_cast<uint8_t>(frequency)});

  ByteWriter loop;
  loop.u16(station.transportStreamId);
  loop.u16(station.networkId);
  loop.u16(0xF000 | static_cast<unsigned>(ts.size()));
  loop.bytes(ts.data());
  w.u16(0xF000 | static_cast<unsigned>(loop.size()));
  w.bytes(loop.data());
  return Finish(w);
}

Bytes EitPfSection(const StationInfo& station, int version, int sectionNumber, const ProgrammeEvent* event) {
  ByteWriter w = LongSectionHeader(0x4E, true, station.serviceId, version, sectionNumber, 1);
  w.u16(station.transportStreamId);
  w.u16(station.networkId);
  w.u8(1);     // segment_last_section_number
  w.u8(0x4E);  // last_table_id
  if (event) {
    w.u16(event->eventId);
    w.bytes(MjdBcd(event->start));
    w.bytes(event->durationSeconds < 0 ? Bytes{0xFF, 0xFF, 0xFF} : BcdDuration(event->durationSeconds));
    ByteWriter descriptors;
    Bytes shortEvent{'j', 'p', 'n'};
    const Bytes& title = event->title.bytes();
    const Bytes& text = event->text.bytes();
    shortEvent.push_back(static_cast<uint8_t>(title.size()));
    shortEvent.insert(shortEvent.end(), title.begin(), title.end());
    shortEvent.push_back(static_cast<uint8_t>(text.size()));
    shortEvent.insert(shortEvent.end(), text.begin(), text.end());
    Descriptor(descriptors, 0x4D, shortEvent);
    // running_status 4 (running) for the present event, 1 (not yet running) for the following.
    unsigned running = sectionNumber == 0 ? 4 : 1;
    w.u16((running << 13) | 0x0000 | static_cast<unsigned>(descriptors.size()));  // free_CA_mode 0
    w.bytes(descriptors.data());
  }
  return Finish(w);
}

Bytes TotSection(JstSeconds now) {
  ByteWriter w;
  w.u8(0x73);
  w.u16(0x7000);  // no syntax indicator; reserved bits; length patched later
  w.bytes(MjdBcd(now));
  // Local time offset: Japan, region 0, offset +00:00 with no change announced.
  ByteWriter descriptors;
  Bytes offset{'J', 'P', 'N', 0x02, 0x00, 0x00};
  Bytes noChange = MjdBcd(now);
  offset.insert(offset.end(), noChange.begin(), noChange.end());
  offset.insert(offset.end(), {0x00, 0x00});
  Descriptor(descriptors, 0x58, offset);
  w.u16(0xF000 | static_cast<unsigned>(descriptors.size()));
  w.bytes(descriptors.data());
  return Finish(w);
}

}  // namespace broadcast
