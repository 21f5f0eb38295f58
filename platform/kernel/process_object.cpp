#include "kernel/process_object.h"

#include <unistd.h>

std::shared_ptr<PelkoObject> PelkoMakeCurrentProcessObject() {
  auto self = std::make_shared<PelkoProcessObject>();
  self->pid = getpid();
  return self;
}
