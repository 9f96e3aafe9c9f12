// The server program's body: start-up (state, images, sockets, banner), the
// single poll loop over the TCP listener, the UDP socket and the clients,
// request dispatch, the access log, and shutdown.
#pragma once
#include <sys/socket.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/server/lib/battle.h"
#include "apps/server/lib/http.h"
#include "apps/server/lib/options.h"
#include "apps/server/lib/state_writer.h"
#include "net/service_state.h"
#include "platform/platform.h"
#include "platform/socket.h"

namespace tovra::server {

// The exit code of a stop that leaves the state of accounts answered
// stored off the disk.
inline constexpr int kExitUnstored = 9;
inline constexpr int kPollTimeoutMs = 100;
// Room for a burst of every client at once and the churn of refused ones:
// a full queue drops handshakes, which the clients only retry after seconds.
inline constexpr int kListenBacklog = 512;
inline constexpr size_t kReceiveChunk = 4096;
// A connection lives at most this long; one whose request is still
// incomplete, less as the slots fill (see Server::head_deadline).
inline constexpr uint64_t kConnectionLifetimeMs = 5000;
inline constexpr uint64_t kFullHeadDeadlineMs = 500;
inline constexpr uint64_t kSweepPeriodMs = 1000;
// How soon a listener that found no descriptor free is tried again when no
// connection closed in between.
inline constexpr uint64_t kAcceptRetryMs = 100;
inline constexpr size_t kDatagramBuffer = 1500;
// Datagrams read per pass, and after each request, at most: a flood of
// datagrams must leave the HTTP clients their turn.
inline constexpr size_t kUdpDrainPerPass = 2048;
inline constexpr size_t kUdpDrainPerRequest = 64;
// Datagrams one receive call takes at most.
inline constexpr size_t kUdpReceiveBatch = 64;
// Relay threads of the program: rooms are independent, and a few threads
// already take the datagrams faster than the system hands them over.
inline constexpr size_t kProgramRelayThreads = 4;
// The UDP receive buffer asked for, so that bursts outlast a busy moment.
inline constexpr int kUdpReceiveBuffer = 8 << 20;

struct ClientConnection {
  platform::socket_t socket = platform::kInvalidSocket;
  uint64_t accepted_at = 0;
  std::string request;
  std::string response;
  uint64_t sent = 0;
  bool response_ready = false;
  short revents = 0;  // what this pass's wait reported for the socket
  std::string peer;   // the client's host address (bytes), for the per-address cap
  // A complete request whose answer waits for the state file's write.
  PendingWrite pending;
  HttpRequest waiting_request;
  HttpResponse waiting_response;
  // The request is in: its answer is being written or waits for the state
  // file. Such a connection is never dropped to make room.
  bool complete() const { return response_ready || pending.write != 0; }
};

// The access-log form of a credential: its first four bytes and an ellipsis.
std::string mask_credential(const std::string& value);
// The target as logged: the values of the "uid" and "token" parameters
// masked, everything else as received.
std::string target_for_log(const std::string& target);
std::string access_log_line(const HttpRequest& request, const HttpResponse& response);

class Server {
 public:
  // `out` and `err` receive the server's lines; `clock` its milliseconds.
  Server(ServerOptions options, std::ostream& out, std::ostream& err, std::function<uint64_t()> clock = now_ms);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Data folder, service state, images, sockets and banner. 0 when serving
  // can begin, else the exit code (1) after the failure's message.
  int start();
  // One pass of the loop; false when the wait failed and serving must end.
  bool pass();
  // Passes while `running` is 1, then shutdown(); the exit code.
  int run(const volatile std::sig_atomic_t& running);
  // Closes every socket, ends the writes and writes the closing line; the
  // exit code: 0, or kExitUnstored when a restart would not serve what was
  // answered stored.
  int shutdown();

  // The answer to one complete request (no log line). A request whose
  // answer must wait for the state file's write names it in `pending`;
  // without `pending` the call itself waits for that write.
  HttpResponse dispatch(const HttpRequest& request, PendingWrite* pending = nullptr);

  uint16_t port() const { return options_.port; }
  // Connections held at once at most; set lower once the start has shown
  // how many descriptors are left for them.
  size_t max_clients() const { return options_.max_clients; }
  void hold_at_most(size_t clients) { options_.max_clients = clients; }
  ServiceState& service() { return service_; }
  ServerBattle& battle() { return battle_; }
  StateWriter& writer() { return writer_; }
  size_t client_count() const { return clients_.size(); }

 private:
  HttpResponse route(const HttpRequest& request, PendingWrite* pending);
  void drain_udp(size_t most);
  // Sets a relay socket's options and binds it; false when the bind fails.
  bool bind_relay_socket(platform::socket_t udp, const platform::SocketAddress& address);
  // Builds the response bytes of a request that has its final answer.
  void finish_request(ClientConnection& c, const HttpRequest& request, const HttpResponse& response);
  void accept_clients();
  // Closes the oldest connection whose request is incomplete; false when
  // every connection holds a complete request.
  bool drop_oldest_incomplete();
  // How long an incomplete request may take now: the whole lifetime while
  // at least half the slots are free, then less with every slot taken, down
  // to kFullHeadDeadlineMs when all are.
  uint64_t head_deadline() const;
  void close_client(ClientConnection& c);
  void report_write_failures();
  // The count of the failures not said one by one, when there are any.
  void report_repeated_write_failures();
  // Handles one client for this pass; false when it must be closed.
  bool serve_client(ClientConnection& c, uint64_t now);
  void close_sockets();
  void say(const std::string& line);
  void warn(const std::string& line);

  ServerOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::function<uint64_t()> clock_;
  ServiceState service_;
  StateWriter writer_{service_};
  ServerBattle battle_;
  platform::socket_t listener_ = platform::kInvalidSocket;
  platform::socket_t udp_ = platform::kInvalidSocket;
  std::vector<ClientConnection> clients_;
  std::unordered_map<std::string, size_t> per_peer_;  // open connections by host address
  uint64_t last_sweep_ = 0;
  // Until then the listener is not polled: an accept found no descriptor.
  uint64_t accept_paused_until_ = 0;
  // The relay's drops and the lobby's refusals of a slot's token from a
  // stranger's address, as far as the log has told them.
  uint64_t logged_foreign_drops_ = 0;
  uint64_t logged_foreign_refusals_ = 0;
  // The service's refusals of new accounts beyond an address's share, as
  // far as the log has told them.
  uint64_t logged_account_refusals_ = 0;
  // The relay threads' sockets beside udp_ (which the first thread takes).
  std::vector<platform::socket_t> relay_sockets_;
};

// The program: guard, options, start-up, loop; the exit code.
int server_main(int argc, char** argv);

}  // namespace tovra::server
